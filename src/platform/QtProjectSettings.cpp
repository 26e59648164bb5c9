#include "QtProjectSettings.h"

#include <QFile>
#include <QSettings>

namespace {

// Below a device file: no folder can be made there, by any user, so nothing is ever written.
const QString NowhereFolder = QStringLiteral("/dev/null/Quillmere");

} // namespace

void QtProjectSettings::keepNowhere(const QString &programConfigFolder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, NowhereFolder);
    // Nor read from the system's folders ($XDG_CONFIG_DIRS), where a FIFO would hold a dialog up before it opens.
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, NowhereFolder);
    QFile::remove(programConfigFolder + QStringLiteral("/QtProject.conf"));
}
