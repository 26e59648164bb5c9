/*
 * A SystemInfo whose machine model, OS name and OS version are plain fields. The constructor sets
 * them, each empty by default, the overrides return them and the setters replace them, with no
 * locking.
 */
#pragma once

// SystemInfo with values set by the test.

#include "platform/SystemInfo.h"

class FakeSystemInfo : public SystemInfo
{
public:
    FakeSystemInfo(const QString &machineModel = {}, const QString &osName = {},
                   const QString &osVersion = {});

    QString machineModel() const override { return m_machineModel; }
    QString osName() const override { return m_osName; }
    QString osVersion() const override { return m_osVersion; }

    void setMachineModel(const QString &model) { m_machineModel = model; }
    void setOsName(const QString &name) { m_osName = name; }
    void setOsVersion(const QString &version) { m_osVersion = version; }

private:
    QString m_machineModel;
    QString m_osName;
    QString m_osVersion;
};
