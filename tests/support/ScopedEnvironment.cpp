/*
 * Records each variable's value before its first change and puts them all back on destruction,
 * unsetting those that were unset.
 */
#include "ScopedEnvironment.h"

#include "PoolJobs.h"
#include <QtGlobal>

ScopedEnvironment::~ScopedEnvironment()
{
    // Pool jobs end first, so none reads the environment while it is being put back.
    PoolJobs::waitForAll();
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}

void ScopedEnvironment::set(const QByteArray &name, const std::optional<QByteArray> &value)
{
    // Only the first set of a name saves it; a later set must not replace the value from before
    // the test.
    if (!m_saved.contains(name)) {
        m_saved.insert(name,
                       qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData()))
                                                                   : std::nullopt);
    }
    if (value)
        qputenv(name.constData(), *value);
    else
        qunsetenv(name.constData());
}
