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
    QFile::remove(programConfigFolder + QStringLiteral("/QtProject.conf"));
}
