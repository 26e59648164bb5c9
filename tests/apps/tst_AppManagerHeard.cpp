// What a screen reader hears of a removal of ghost groups that went well: it shows no banner, and says what it moved.

#include "AccessibleEvents.h"
#include "AppManagerPageFixture.h"
#include "TestRegistry.h"

#include "foundation/FormatBytes.h"

#include <QTest>

namespace {

using AppManagerPageFixture::Page;

} // namespace

class AppManagerHeardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ghostGroupsRemovedAreHeard()
    {
        Page page;
        const QString cache = page.fixture.homeFolder(QStringLiteral(".cache/com.gone.a"));
        const QString container = page.fixture.homeFolder(QStringLiteral(".var/app/com.gone.a"));
        for (const QString &path : {cache, container})
            page.fixture.probe.setSize(path, 8192);
        QVERIFY(page.open());
        QVERIFY(page.fixture.scanGhosts());

        const AccessibleEvents heard;
        page.controller().removeSelectedGhosts();
        QVERIFY(QTest::qWaitFor([&] { return !page.controller().isBusy(); }, 5000));
        QVERIFY(!page.controller().uninstallResult());
        QCOMPARE(heard.announcedIn(page.view.get()),
                 QStringList{QStringLiteral("Moved 2 ghost files to the Trash (%1)").arg(formatBytes(2 * 8192))});
    }
};

QUILLMERE_TEST(AppManagerHeardTest)
#include "tst_AppManagerHeard.moc"
