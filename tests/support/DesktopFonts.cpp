/*
 * Lists four desktop font families, checks the font database for one of them, and swaps the
 * application font's family for the life of a scope, restoring the saved font when the scope ends.
 */
#include "DesktopFonts.h"

#include <QApplication>
#include <QFontDatabase>

QStringList DesktopFonts::families()
{
    return {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"), QStringLiteral("Cantarell"),
            QStringLiteral("Liberation Sans")};
}

bool DesktopFonts::isInstalled(const QString &family)
{
    // An exact, case-sensitive match against the family names the database lists.
    return QFontDatabase::families().contains(family);
}

ScopedApplicationFont::ScopedApplicationFont(const QString &family)
    : m_saved(QApplication::font())
{
    // Only the family changes: the theme sets every size in pixels.
    QFont font = m_saved;
    // setFamilies replaces the whole family list, so no earlier family is tried before this one.
    font.setFamilies({family});
    QApplication::setFont(font);
}

ScopedApplicationFont::~ScopedApplicationFont()
{
    QApplication::setFont(m_saved);
}
