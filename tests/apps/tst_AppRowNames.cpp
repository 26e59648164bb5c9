/*
 * Checks that App Manager rows and file path links draw an awkward app name on one line, the same
 * as a plain name. Each data row from OddNames gives a raw name and the text expected on screen.
 * The test builds a two-row model with the plain name in row 0 and the name under test in row 1,
 * measures both rows with one delegate, and passes their drawn text runs to OddNames::lineProblem.
 * An empty string from lineProblem means the row passes. The installed, compact and ghost layouts
 * are checked in turn, then a standalone path link.
 */
#include "DrawnText.h"
#include "OddNames.h"
#include "TestRegistry.h"

#include "apps/AppManagerListModel.h"
#include "apps/AppManagerRowDelegate.h"
#include "apps/AppPathLink.h"
#include "apps/AppService.h"

#include <QTest>

// App Manager rows draw an app named with a line break (an AppImage's file name may hold one), its
// identifier and its files' paths on one line each, the break as a mark.
class AppRowNamesTest : public QObject
{
    Q_OBJECT

private:
    // Builds a minimal installed AppImage record whose name, bundle ID and file path all carry the
    // raw name, so every text the row draws holds it.
    static RealInstalledApp appOf(const QString &name)
    {
        RealInstalledApp app;
        app.id = QUuid::createUuid();
        app.name = name;
        app.version = QStringLiteral("1.0");
        app.bundleID = name;
        app.path = QStringLiteral("/home/u/Applications/") + name;
        app.size = 1 << 20;
        app.kind = RealInstalledApp::Kind::AppImage;
        return app;
    }
    // Builds a ghost with a single cache file whose path ends in the raw name, so the ghost row's
    // name, identifier and path all hold it.
    static GhostApp ghostOf(const QString &name)
    {
        GhostApp ghost;
        ghost.id = QUuid::createUuid();
        ghost.inferredName = name;
        ghost.bundleID = name;
        ghost.files.append(AssociatedFile::make(QStringLiteral("/home/u/.cache/") + name, QStringLiteral("Cache"),
                                                4096, {}));
        return ghost;
    }
    // Sizes one option from the odd row's hint, 900 wide, and draws both rows with it. Returns a
    // message on the first difference, or an empty string when the heights match and lineProblem
    // accepts the drawn runs.
    static QString rowProblem(const AppManagerRowDelegate &delegate, const AppManagerListModel &model,
                              const QStringList &expected)
    {
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), QSize(900, delegate.sizeHint(option, model.index(1)).height()));
        // Row 1 (odd name) must be exactly as tall as row 0 (plain name); a name that wraps onto a
        // second line shows up here first.
        if (option.rect.height() != delegate.sizeHint(option, model.index(0)).height())
            return QStringLiteral("rows of different heights");
        return OddNames::lineProblem(DrawnText::runs(delegate, option, model.index(1)),
                                     DrawnText::runs(delegate, option, model.index(0)), expected);
    }

private Q_SLOTS:
    void oddNamesDrawOnOneLine_data() { OddNames::addRows(); }
    void oddNamesDrawOnOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        AppManagerRowDelegate delegate(AppService::shared());

        AppManagerListModel installed(AppManagerListModel::Kind::Installed);
        installed.setApps({appOf(OddNames::plainName()), appOf(name)});
        // The model keeps the raw name unchanged, so only drawing and accessibility replace the
        // break with a mark.
        QCOMPARE(installed.appAt(1)->name, name);
        QString problem = rowProblem(delegate, installed, {shown});
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("installed: ") + problem));
        // Screen readers get the shown form too, not the raw name.
        QCOMPARE(installed.index(1).data(Qt::AccessibleTextRole).toString(), shown);

        // The compact layout is checked on the same model, then switched back so the ghost rows
        // are measured in the normal layout.
        delegate.setCompact(true);
        problem = rowProblem(delegate, installed, {shown});
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("compact: ") + problem));
        delegate.setCompact(false);

        AppManagerListModel ghosts(AppManagerListModel::Kind::Ghosts);
        ghosts.setGhosts({ghostOf(OddNames::plainName()), ghostOf(name)});
        problem = rowProblem(delegate, ghosts, {shown});
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("ghost: ") + problem));
        QCOMPARE(ghosts.index(1).data(Qt::AccessibleTextRole).toString(), shown);

        // A file row's path link: one line, the real path kept for revealing it.
        const QString path = QStringLiteral("/home/u/.cache/") + name;
        AppPathLink link(path, true);
        link.resize(link.sizeHint());
        AppPathLink plainLink(QStringLiteral("/home/u/.cache/") + OddNames::plainName(), true);
        plainLink.resize(plainLink.sizeHint());
        QCOMPARE(link.path(), path);
        // A link to the odd path must be as tall as a link to a plain path, which shows the path
        // is drawn on one line.
        QCOMPARE(link.height(), plainLink.height());
        problem = OddNames::lineProblem(DrawnText::runs(&link), DrawnText::runs(&plainLink),
                                        {QStringLiteral("/home/u/.cache/") + shown});
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("path link: ") + problem));
        // The accessible name may hold no control characters, whatever characters the path holds.
        QVERIFY(!OddNames::hasControl(link.accessibleName()));
    }
};

QUILLMERE_TEST(AppRowNamesTest)
#include "tst_AppRowNames.moc"
