/*
 * Only stores the three values, which the getters return unchanged.
 */
#include "FakeSystemInfo.h"

FakeSystemInfo::FakeSystemInfo(const QString &machineModel, const QString &osName,
                               const QString &osVersion)
    : m_machineModel(machineModel)
    , m_osName(osName)
    , m_osVersion(osVersion)
{
}
