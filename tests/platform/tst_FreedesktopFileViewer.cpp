/*
 * Tests FreedesktopFileViewer against a fake file manager reached over a private peer-to-peer
 * D-Bus connection. connectToFakeFileManager sets up one of four cases for each test. There is no
 * bus, a bus whose far side exports nothing, or one exporting FakeFileManagerService at the
 * FileManager1 path, set to answer or to fail. revealAndSelect should pass file URIs to the file
 * manager and report success through revealFinished. When no file manager answers, it should open
 * the first item's parent folder through the UrlOpener, which init replaces with a fake. cleanup
 * drops the opener, connection, peers, server and service after each test.
 */
#include "TestRegistry.h"

#include "FakeFileManagerService.h"
#include "FakeUrlOpener.h"
#include "platform/FreedesktopFileViewer.h"

#include <QDBusServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Name of the client connection. In the no-bus case it is looked up without ever being connected.
const QString PeerName = QStringLiteral("quillmere-test-file-manager");

enum class Bus { None, WithoutFileManager, WithFileManager, WithFailingFileManager };

} // namespace

// Lets Bus be used as a column type in QTest data tables.
Q_DECLARE_METATYPE(Bus)

class FreedesktopFileViewerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Cleared before each test so URLs and a result left by an earlier test do not carry over.
        m_opener.clear();
        UrlOpener::setInstance(&m_opener);
    }

    void cleanup()
    {
        UrlOpener::setInstance(nullptr);
        // Drops the connection registered under PeerName, so the next test's connectToPeer starts
        // from none.
        QDBusConnection::disconnectFromPeer(PeerName);
        m_peers.clear();
        m_server.reset();
        m_service.reset();
    }

    void fileManagerGetsFileUris_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("uris");
        QTest::newRow("plain path")
            << QStringList{"/home/me/report.pdf"} << QStringList{"file:///home/me/report.pdf"};
        QTest::newRow("space, hash, percent, question mark")
            << QStringList{"/tmp/a b/#1 100%?.txt"}
            << QStringList{"file:///tmp/a%20b/%231%20100%25%3F.txt"};
        QTest::newRow("unicode name")
            << QStringList{"/tmp/Größe.txt"} << QStringList{"file:///tmp/Gr%C3%B6%C3%9Fe.txt"};
        QTest::newRow("several items in order")
            << QStringList{"/b", "/a"} << QStringList{"file:///b", "file:///a"};
    }
    void fileManagerGetsFileUris()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, uris);
        QVERIFY(connectToFakeFileManager(Bus::WithFileManager));
        FreedesktopFileViewer viewer(m_client);
        QSignalSpy finished(&viewer, &FreedesktopFileViewer::revealFinished);

        viewer.revealAndSelect(paths);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        // One call reaches the file manager, carrying every URI in the order given, with an empty
        // startup id.
        QCOMPARE(m_service->shownUris(), QList<QStringList>{uris});
        QCOMPARE(m_service->startupIds(), QStringList{QString()});
        // A reveal that succeeded must not also fall back to opening a folder.
        QVERIFY(m_opener.openedUrls().isEmpty());
    }

    void unansweredRevealOpensParentFolder_data()
    {
        QTest::addColumn<Bus>("bus");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("folder");
        QTest::newRow("no bus") << Bus::None
                                << QStringList{"/home/me/Music/song.ogg", "/home/me/x.txt"}
                                << "/home/me/Music";
        QTest::newRow("no file manager on the bus")
            << Bus::WithoutFileManager << QStringList{"/srv/data/a b#1.txt"} << "/srv/data";
        QTest::newRow("file manager fails, folder given with a slash")
            << Bus::WithFailingFileManager << QStringList{"/home/me/Projects/"} << "/home/me";
    }
    void unansweredRevealOpensParentFolder()
    {
        QFETCH(Bus, bus);
        QFETCH(QStringList, paths);
        QFETCH(QString, folder);
        QVERIFY(connectToFakeFileManager(bus));
        FreedesktopFileViewer viewer(m_client);
        QSignalSpy finished(&viewer, &FreedesktopFileViewer::revealFinished);

        viewer.revealAndSelect(paths);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(m_opener.openedUrls(), QList<QUrl>{QUrl::fromLocalFile(folder)});
    }

    void openWithDefaultAppHandsOverTheFile()
    {
        const QString path = QStringLiteral("/tmp/a #1 100%?.pdf");
        // A named connection with nothing behind it. Opening with the default app goes through the
        // fake UrlOpener, not the bus.
        FreedesktopFileViewer viewer{QDBusConnection(PeerName)};
        QVERIFY(viewer.openWithDefaultApp(path));
        // The fake now reports failure, and openWithDefaultApp must pass that on as false.
        m_opener.setResult(false);
        QVERIFY(!viewer.openWithDefaultApp(path));
        QCOMPARE(m_opener.openedUrls().size(), 2);
        QVERIFY(m_opener.openedUrls().at(0).isLocalFile());
        // The path with hash, percent and question mark comes back unchanged, so it was handed
        // over as a local file and not parsed as a URL.
        QCOMPARE(m_opener.openedUrls().at(0).toLocalFile(), path);
    }

private:
    // A private peer-to-peer bus in place of the session bus: its far side plays the file manager.
    bool connectToFakeFileManager(Bus bus)
    {
        m_service = std::make_unique<FakeFileManagerService>();
        m_service->setFailing(bus == Bus::WithFailingFileManager);
        if (bus == Bus::None) {
            m_client = QDBusConnection(PeerName);
            // Success here means the named connection is not connected, so the viewer sees no bus.
            return !m_client.isConnected();
        }

        m_server =
            std::make_unique<QDBusServer>(QStringLiteral("unix:tmpdir=") + m_socketDir.path());
        if (!m_server->isConnected())
            return false;
        connect(m_server.get(), &QDBusServer::newConnection, this,
                [this, bus](const QDBusConnection &peer) {
                    m_peers.append(peer);
                    // Without a file manager, the far side still accepts the connection but
                    // exports nothing, so calls to it fail.
                    if (bus != Bus::WithoutFileManager)
                        m_peers.last().registerObject(
                            QStringLiteral("/org/freedesktop/FileManager1"), m_service.get(),
                            QDBusConnection::ExportAllSlots);
                });
        m_client = QDBusConnection::connectToPeer(m_server->address(), PeerName);
        // The far side registers its object from the event loop; a call sent earlier would miss it.
        return m_client.isConnected()
               && QTest::qWaitFor([this] { return !m_peers.isEmpty(); }, 5000);
    }

    FakeUrlOpener m_opener;
    QTemporaryDir m_socketDir;
    std::unique_ptr<QDBusServer> m_server;
    std::unique_ptr<FakeFileManagerService> m_service;
    QList<QDBusConnection> m_peers;
    // Starts as a connection with an empty name and stays unconnected until
    // connectToFakeFileManager sets it.
    QDBusConnection m_client{QString()};
};

QUILLMERE_TEST(FreedesktopFileViewerTest)
#include "tst_FreedesktopFileViewer.moc"
