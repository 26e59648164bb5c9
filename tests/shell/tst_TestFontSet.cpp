#include "TestRegistry.h"

#include "DesktopFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

#include <algorithm>

// Text measures the same on every machine: the tests see only the fonts of their own set (tests/fonts), never
// the other fonts a desktop has installed.
class TestFontSetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyTheTestFontsAreSeen()
    {
        // The families of the set, with the names Qt also lists for their other faces ("Cantarell Light",
        // "DejaVu Sans Condensed") and the generic names.
        QStringList allowed = DesktopFonts::families();
        allowed << QStringLiteral("DejaVu") << QStringLiteral("Noto Sans Mono");
        const QStringList generic{QStringLiteral("Sans Serif"), QStringLiteral("Serif"), QStringLiteral("Monospace")};
        const auto inTheSet = [&](const QString &family) {
            return generic.contains(family) || std::any_of(allowed.cbegin(), allowed.cend(), [&](const QString &name) {
                       return family == name || family.startsWith(name + u' ');
                   });
        };
        QStringList others;
        for (const QString &family : QFontDatabase::families()) {
            if (!inTheSet(family))
                others.append(family);
        }
        QVERIFY2(others.isEmpty(), qPrintable(others.join(QStringLiteral(", "))));
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("DejaVu Sans"));
        QVERIFY(inTheSet(QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family()));
    }
};

QUILLMERE_TEST(TestFontSetTest)
#include "tst_TestFontSet.moc"
