#pragma once

// The interface font families of common Linux desktops, which scripts/setup installs and the tests' own font set
// holds, and a scope that makes one of them the application font (every page's text takes its family from it).

#include <QFont>
#include <QStringList>

namespace DesktopFonts {

QStringList families();
bool isInstalled(const QString &family);

} // namespace DesktopFonts

class ScopedApplicationFont
{
public:
    explicit ScopedApplicationFont(const QString &family);
    ~ScopedApplicationFont();
    ScopedApplicationFont(const ScopedApplicationFont &) = delete;
    ScopedApplicationFont &operator=(const ScopedApplicationFont &) = delete;

private:
    QFont m_saved;
};
