#include "AppImageFixture.h"
#include "AppsFixture.h"
#include "RealAppsHome.h"
#include "TestRegistry.h"

#include <optional>

// A home of real apps (RealAppsHome), installed and removed the ways people install and remove them, as the App
// Manager finds it: which apps it lists, whose data the ghost scan offers and how, and what each listed app's
// uninstall offers. One row an app; a row's failure says what was found.
class RealAppsHomeTest : public QObject
{
    Q_OBJECT

private:
    using App = RealAppsHome::App;
    using Install = RealAppsHome::Install;
    enum class Offer { None, Ticked, LooksInstalled, Unticked };

    std::unique_ptr<AppsFixture> m_fixture;
    QHash<QString, Offer> m_offered; // what the ghost scan offers, by path

    static QString text(Offer offer)
    {
        switch (offer) {
        case Offer::None:
            return QStringLiteral("not offered");
        case Offer::Ticked:
            return QStringLiteral("offered ticked");
        case Offer::LooksInstalled:
            return QStringLiteral("offered unticked, looking installed");
        case Offer::Unticked:
            return QStringLiteral("offered unticked");
        }
        return {};
    }

    // Whether what the app is installed as says the id its data goes by: a Flatpak's id, a package's desktop
    // entry or AppStream id, the entry or AppStream file inside an image that can be read.
    static bool saysItsId(const App &app)
    {
        const QLatin1String id(app.id);
        switch (app.install) {
        case Install::FlatpakUser:
        case Install::FlatpakSystem:
            return true;
        case Install::Package:
        case Install::AppImage:
            return *app.entry && (id == QLatin1String(app.entry) || id == QLatin1String(app.component));
        case Install::Snap:
            return false;
        }
        return false;
    }

    // Removed apps whose data in the XDG folders lies under a namespace of unrelated apps that also holds an
    // installed app's id: that data may be an installed app's, so it comes unticked with the badge, never hidden.
    // GNOME's namespace is such a one here: the Files package is one app of it, not the desktop, whose shell is not
    // installed.
    static QString sharesNamespaceWith(const App &app)
    {
        static const QHash<QString, QString> shared{
            {QStringLiteral("io.github.clash-verge-rev.clash-verge-rev"), QStringLiteral("Celluloid")},
            {QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Files")}};
        return shared.value(QLatin1String(app.id));
    }

    QString absolute(const QString &relative) const { return m_fixture->home + u'/' + relative; }

    // A copy: the list the service gives is a value that ends with the loop.
    std::optional<RealInstalledApp> listed(const App &app) const
    {
        for (const RealInstalledApp &each : m_fixture->service.apps()) {
            const bool same = app.install == Install::AppImage
                ? each.path == absolute(QLatin1String(app.image))
                : each.isFlatpak() && each.bundleID == QLatin1String(app.id)
                    && each.systemInstallation == (app.install == Install::FlatpakSystem);
            if (same)
                return each;
        }
        return std::nullopt;
    }

    static QList<int> appRows(bool listedOnly)
    {
        QList<int> rows;
        const QList<App> &apps = RealAppsHome::apps();
        for (int i = 0; i < apps.size(); ++i) {
            const Install install = apps.at(i).install;
            if (!listedOnly || (apps.at(i).installed && install != Install::Package && install != Install::Snap))
                rows.append(i);
        }
        return rows;
    }

    // One row an app of appRows, named by its label.
    static void addAppRows(bool listedOnly)
    {
        QTest::addColumn<int>("row");
        for (int row : appRows(listedOnly))
            QTest::addRow("%s", qPrintable(RealAppsHome::label(RealAppsHome::apps().at(row)))) << row;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString missing = AppImageFixture::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        m_fixture = std::make_unique<AppsFixture>();
        const QString error = RealAppsHome::build(m_fixture->tree);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_fixture->service.setLocations(RealAppsHome::locations(m_fixture->tree.root()));
        QVERIFY(m_fixture->load());
        QVERIFY(m_fixture->scanGhosts());
        for (const GhostApp &ghost : m_fixture->service.ghosts()) {
            for (const AssociatedFile &file : ghost.files) {
                m_offered.insert(file.path,
                                 file.selected              ? Offer::Ticked
                                     : ghost.looksInstalled ? Offer::LooksInstalled
                                                            : Offer::Unticked);
            }
        }
    }

    // The Flatpaks of both installations and the AppImages wherever they are started from, by the names their
    // launchers or images give; packages and snaps are not listed.
    void listsFlatpaksAndAppImages()
    {
        QStringList expected;
        for (int row : appRows(true)) {
            const App &app = RealAppsHome::apps().at(row);
            expected.append(QStringLiteral("%1: %2").arg(QString::fromUtf8(app.name), RealAppsHome::installedAs(app)));
        }
        QStringList found;
        for (const RealInstalledApp &app : m_fixture->service.apps()) {
            const QString as = app.isFlatpak()
                ? QStringLiteral("Flatpak (%1)")
                      .arg(app.systemInstallation ? QStringLiteral("system") : QStringLiteral("user"))
                : app.kind == RealInstalledApp::Kind::AppImage
                ? QStringLiteral("AppImage ~/") + app.path.mid(m_fixture->home.size() + 1)
                : app.path;
            found.append(QStringLiteral("%1: %2").arg(app.name, as));
        }
        QStringList missing;
        for (const QString &each : std::as_const(expected)) {
            if (!found.removeOne(each))
                missing.append(each);
        }
        QVERIFY2(missing.isEmpty() && found.isEmpty(),
                 qPrintable(QStringLiteral("not listed: %1; listed unexpectedly: %2")
                                .arg(missing.join(QLatin1String(", ")), found.join(QLatin1String(", ")))));
    }

    // Nothing but the apps' data is offered: not the session's own files, not the installations.
    void offersOnlyAppsData()
    {
        QSet<QString> data;
        for (const App &app : RealAppsHome::apps()) {
            for (const QString &item : RealAppsHome::dataFolders(app))
                data.insert(absolute(item));
        }
        for (auto it = m_offered.cbegin(); it != m_offered.cend(); ++it)
            QVERIFY2(data.contains(it.key()), qPrintable(it.key()));
    }

    // An installed app's data is never offered ticked, and not at all when the app is known by the id it goes
    // by; a removed app's is offered ticked, in ~/.var/app whatever else is installed.
    void offersRemovedAppsDataOnly_data() { addAppRows(false); }
    void offersRemovedAppsDataOnly()
    {
        QFETCH(int, row);
        const App &app = RealAppsHome::apps().at(row);
        const QStringList byId = RealAppsHome::idFolders(app);
        QStringList wrong;
        for (const QString &item : RealAppsHome::dataFolders(app)) {
            const Offer found = m_offered.value(absolute(item), Offer::None);
            QString expected;
            bool right = false;
            if (!byId.contains(item) || (app.installed && saysItsId(app))) {
                expected = text(Offer::None);
                right = found == Offer::None;
            } else if (app.installed) {
                expected = QStringLiteral("never offered ticked");
                right = found != Offer::Ticked;
            } else if (!item.startsWith(QLatin1String(".var/app/")) && !sharesNamespaceWith(app).isEmpty()) {
                expected = text(Offer::LooksInstalled) + QStringLiteral(" (beside ") + sharesNamespaceWith(app) + u')';
                right = found == Offer::LooksInstalled;
            } else {
                expected = text(Offer::Ticked);
                right = found == Offer::Ticked;
            }
            if (!right)
                wrong.append(QStringLiteral("~/%1 %2, expected %3").arg(item, text(found), expected));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String("; "))));
    }

    // Its uninstall offers the app's own data and its own launchers ticked, and no other installed app's data
    // ticked.
    void uninstallOffersOwnDataOnly_data() { addAppRows(true); }
    void uninstallOffersOwnDataOnly()
    {
        QFETCH(int, row);
        const App &app = RealAppsHome::apps().at(row);
        const std::optional<RealInstalledApp> found = listed(app);
        QVERIFY2(found, "not listed");
        QHash<QString, bool> offered;
        for (const AssociatedFile &file : found->associatedFiles)
            offered.insert(file.path, file.selected);
        QStringList own;
        if (saysItsId(app))
            own = RealAppsHome::idFolders(app);
        const QLatin1String launcher(app.launcher);
        if (launcher.startsWith(QLatin1String(".local/share/applications/"))
            || launcher.startsWith(QLatin1String(".config/autostart/")))
            own.append(launcher);
        QStringList wrong;
        for (const QString &item : std::as_const(own)) {
            if (!offered.value(absolute(item)))
                wrong.append(QStringLiteral("~/%1 %2, expected ticked")
                                 .arg(item,
                                      offered.contains(absolute(item)) ? QStringLiteral("unticked")
                                                                       : QStringLiteral("not offered")));
        }
        for (const App &other : RealAppsHome::apps()) {
            if (!other.installed || &other == &app || QLatin1String(other.id) == QLatin1String(app.id))
                continue;
            for (const QString &item : RealAppsHome::dataFolders(other)) {
                if (offered.value(absolute(item)))
                    wrong.append(QStringLiteral("~/%1 of %2 offered ticked").arg(item, QString::fromUtf8(other.name)));
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String("; "))));
    }
};

QUILLMERE_TEST(RealAppsHomeTest)
#include "tst_RealAppsHome.moc"
