/*
 * Runs table-driven Qt tests over the readers of desktop entries, AppStream metainfo, AppImage
 * names and headers, Flatpak installations and configuration, hicolor icons and Flatpak instance
 * info. Each `_data` slot declares typed columns and rows, and the slot of the same name without
 * the suffix fetches one row at a time and compares the reader's answer. A new row must therefore
 * supply a value for every column, in the order declared. File tests build a FixtureTree per slot
 * and fill it with regular files, FIFOs, folders and symbolic links, then check that anything but
 * a readable regular file of bounded size gives an empty, absent or zero answer. The one slot that
 * changes file modes puts them back through a scope guard before the tree goes away.
 */
#include "FixtureTree.h"
#include "FlatpakFixture.h"
#include "TestRegistry.h"

#include "apps/AppCatalog.h"

#include "platform/AppImageHeader.h"
#include "platform/AppImageName.h"
#include "platform/AppMetainfo.h"
#include "platform/DesktopEntry.h"
#include "platform/FileName.h"
#include "platform/FlatpakInstallation.h"
#include "platform/HicolorIcon.h"
#include "platform/RunningApplications.h"

#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// The readers of Linux application metadata, over bad input as much as good.
class LinuxAppReadersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows fix the parser's rules: only the [Desktop Entry] group counts, and the first plain
    // Name= wins. Localized keys, comment lines, spaces around = and a carriage return before the
    // newline do not change that.
    void desktopEntryValues_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QStringList>("categories");
        // The trailing separator in Categories yields no empty third element, so the list holds
        // exactly two items.
        QTest::newRow("plain") << QByteArray("[Desktop Entry]\nName=Paint\nIcon=io.x.Paint\nCategories=Graphics;2D;\n")
                               << "Paint" << "io.x.Paint" << QStringList{"Graphics", "2D"};
        QTest::newRow("missing keys") << QByteArray("[Desktop Entry]\nType=Application\n") << "" << ""
                                      << QStringList{};
        // Name[de] is a different key and is skipped. "Name = Paint\r" becomes Paint, and the
        // later Name=Second does not replace it.
        QTest::newRow("localized names and spaces around =")
            << QByteArray("# c\n[Desktop Entry]\nName[de]=Malen\nName = Paint\r\nName=Second\n") << "Paint" << ""
            << QStringList{};
        // Keys under Desktop Action and X-Other stay out of the result, so Icon=x leaves the icon
        // empty.
        QTest::newRow("other groups ignored")
            << QByteArray("[Desktop Action new]\nName=New\n[Desktop Entry]\nName=Main\n[X-Other]\nIcon=x\n") << "Main"
            << "" << QStringList{};
        QTest::newRow("escapes") << QByteArray("[Desktop Entry]\nName=A\\sB\\\\C\\;D\n") << "A B\\C\\;D" << ""
                                 << QStringList{};
        // The three leading byte-order-mark bytes are skipped, so the group header on the first
        // line is still recognised.
        QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF[Desktop Entry]\nName=Marked\n") << "Marked"
                                               << "" << QStringList{};
        // The expected name comes from FileName::decode of the same bytes. The parser must
        // therefore treat invalid UTF-8 exactly as that function does, not as one fixed string.
        QTest::newRow("bytes that are not UTF-8")
            << QByteArray("[Desktop Entry]\nName=Caf\xe9 \xff\n") << FileName::decode(QByteArray("Caf\xe9 \xff")) << ""
            << QStringList{};
    }
    // Every row must parse to an entry. A missing key gives an empty string or an empty list,
    // never a failed parse.
    void desktopEntryValues()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(QStringList, categories);
        const std::optional<DesktopEntry> entry = DesktopEntry::parse(text);
        QVERIFY(entry);
        QCOMPARE(entry->name(), name);
        QCOMPARE(entry->icon(), icon);
        QCOMPARE(entry->categories(), categories);
    }

    // Each row must make parse return no entry at all, because it has no [Desktop Entry] group.
    void notDesktopEntries_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("keys without a group") << QByteArray("Name=Loose\n");
        QTest::newRow("another group only") << QByteArray("[Desktop Action x]\nName=X\n");
        // The explicit length keeps the leading NUL, at which a plain C string would stop. It also
        // cuts the text to nine bytes, ending inside the unfinished header.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02[Desktop", 9);
    }
    void notDesktopEntries()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!DesktopEntry::parse(text));
    }

    // Exec is split at spaces, with double quotes holding words together and then removed. Field
    // codes such as %U stay as ordinary arguments.
    void execArguments_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("plain") << "/home/u/Applications/Tool.AppImage %U"
                               << QStringList{"/home/u/Applications/Tool.AppImage", "%U"};
        QTest::newRow("quoted path with spaces") << "\"/home/u/My Apps/Tool.AppImage\" --x"
                                                 << QStringList{"/home/u/My Apps/Tool.AppImage", "--x"};
        // The file's own escape of "\\" comes first: a literal quote is written \\" inside quotes.
        QTest::newRow("escaped quote inside quotes") << "\"/a/b\\\\\"c\"" << QStringList{"/a/b\"c"};
        // An unterminated quote rejects the whole value, giving an empty list rather than the
        // words read so far.
        QTest::newRow("unterminated quote") << "\"/a/b c" << QStringList{};
        // The empty string makes the slot below build an entry with no Exec key at all.
        QTest::newRow("missing") << "" << QStringList{};
    }
    void execArguments()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, arguments);
        // An empty row value leaves out the Exec line instead of writing an empty Exec=, so the
        // "missing" row tests an absent key.
        const QByteArray text = exec.isEmpty() ? QByteArray("[Desktop Entry]\n")
                                               : "[Desktop Entry]\nExec=" + exec.toUtf8() + '\n';
        // Every text built above starts with the group header, so the result of parse is used
        // directly.
        QCOMPARE(DesktopEntry::parse(text)->execArguments(), arguments);
    }

    // Every name an entry gives its app: Name= and its words joined, StartupWMClass, each plain word of Exec.
    void desktopEntryNames_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("names");
        // A two-word Name gives itself, then its words joined in lower case. The window class
        // follows as written, then the Exec program. The %U field code is not listed.
        QTest::newRow("name in words, window class, bare program")
            << QByteArray("[Desktop Entry]\nName=Tiny RDM\nStartupWMClass=com.tinyrdm.app\nExec=tiny-rdm %U\n")
            << QStringList{"Tiny RDM", "tinyrdm", "com.tinyrdm.app", "tiny-rdm"};
        // A hyphen also separates words, so Clash-Verge adds the joined form clashverge.
        QTest::newRow("hyphenated name") << QByteArray("[Desktop Entry]\nName=Clash-Verge\nExec=clash-verge\n")
                                         << QStringList{"Clash-Verge", "clashverge", "clash-verge"};
        // A one-word Name gives no separate joined form. Neither AppRun nor its option --tray adds
        // a name.
        QTest::newRow("an image's own AppRun")
            << QByteArray("[Desktop Entry]\nName=Pot\nExec=AppRun --tray\n") << QStringList{"Pot"};
        // The launcher's absolute path adds only its file name, flatpak. The dotted application id
        // never appears whole.
        QTest::newRow("Flatpak launcher")
            << QByteArray("[Desktop Entry]\nName=Krita\nExec=/usr/bin/flatpak run --command=krita org.kde.krita\n")
            << QStringList{"Krita", "flatpak", "run", "krita"};
        // With no Name and no Exec, the list is empty.
        QTest::newRow("nothing") << QByteArray("[Desktop Entry]\nType=Application\n") << QStringList{};
    }
    void desktopEntryNames()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, names);
        // QCOMPARE on lists checks order too, so the order of names is part of what namesOf must
        // keep.
        QCOMPARE(AppCatalog::namesOf(*DesktopEntry::parse(text)), names);
    }

    // read gives no entry for a FIFO, a folder, a missing path or an oversized file. Only the
    // regular file within the limit is parsed.
    void desktopEntryFilesAreReadSafely()
    {
        FixtureTree tree;
        const QString good = tree.file(QStringLiteral("good.desktop"), QByteArray("[Desktop Entry]\nName=Good\n"));
        const QString fifo = tree.fifo(QStringLiteral("fifo.desktop"));
        const QString folder = tree.folder(QStringLiteral("folder.desktop"));
        const QString huge = tree.file(QStringLiteral("huge.desktop"), QByteArray("[Desktop Entry]\nName=Huge\n"));
        // truncate extends the file with zero bytes to one past MaxFileBytes. Its start is still a
        // valid entry, so size alone must reject it.
        QVERIFY(::truncate(FileName::encode(huge).constData(), DesktopEntry::MaxFileBytes + 1) == 0);
        QCOMPARE(DesktopEntry::read(good)->name(), QStringLiteral("Good"));
        QVERIFY(!DesktopEntry::read(fifo));
        QVERIFY(!DesktopEntry::read(folder));
        QVERIFY(!DesktopEntry::read(huge));
        QVERIFY(!DesktopEntry::read(tree.path(QStringLiteral("missing.desktop"))));
    }

    // Ids follow the file's place in the folder: a subfolder joins with a dash, as in kde-two, and
    // the .desktop suffix is dropped.
    void desktopIdsOfAFolder()
    {
        FixtureTree tree;
        tree.file(QStringLiteral("apps/org.a.One.desktop"));
        tree.file(QStringLiteral("apps/kde/two.desktop"));
        // The linked entry is listed under the link's own name, not its target's.
        tree.link(QStringLiteral("apps/org.b.Linked.desktop"), QStringLiteral("../elsewhere.desktop"));
        tree.file(QStringLiteral("apps/readme.txt"));
        tree.file(QStringLiteral("apps/.hidden.desktop"));
        tree.file(QStringLiteral("outside/org.c.Out.desktop"));
        // Entries reached only through a linked folder are not listed, so org.c.Out is absent.
        // Non-.desktop files and hidden files are left out too.
        tree.link(QStringLiteral("apps/linked-folder"), QStringLiteral("../outside"));
        QStringList ids = DesktopEntry::idsIn(tree.path(QStringLiteral("apps")));
        // The order idsIn returns is not part of the check, so the list is sorted before
        // comparing.
        ids.sort();
        QCOMPARE(ids, (QStringList{"kde-two", "org.a.One", "org.b.Linked"}));
        // A missing folder gives an empty list, not an error.
        QVERIFY(DesktopEntry::idsIn(tree.path(QStringLiteral("absent"))).isEmpty());
    }

    // The newest release is chosen by date or timestamp, falling back to document order only when
    // no release is dated.
    void newestRelease_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("version");
        // Wraps the given release elements in a component whose id is x.
        const auto component = [](const char *releases) {
            return QByteArray("<?xml version=\"1.0\"?><component><id>x</id><releases>") + releases
                + "</releases></component>";
        };
        QTest::newRow("first listed is newest") << component("<release version=\"2.0\" date=\"2026-01-01\"/>"
                                                             "<release version=\"1.0\" date=\"2025-01-01\"/>")
                                                << "2.0";
        // The second release carries the later date, so it wins despite its place.
        QTest::newRow("out of order by date") << component("<release version=\"1.0\" date=\"2025-01-01\"/>"
                                                           "<release version=\"3.1\" date=\"2026-05-02\"/>")
                                              << "3.1";
        // Timestamp 200 beats 100, so version 2 is chosen.
        QTest::newRow("timestamps") << component("<release version=\"1\" timestamp=\"100\"/>"
                                                 "<release version=\"2\" timestamp=\"200\"/>")
                                    << "2";
        // With no release dated, the first in document order is taken, here b.
        QTest::newRow("undated only: the first") << component("<release version=\"b\"/><release version=\"a\"/>") << "b";
        // A dated release beats an undated one even when the undated one comes first.
        QTest::newRow("dated beats undated") << component("<release version=\"u\"/><release version=\"d\" date=\"2020-01-01\"/>")
                                             << "d";
        // The release with the later date has no version, so it is skipped and 1.2 is chosen.
        QTest::newRow("release without version skipped")
            << component("<release date=\"2030-01-01\"/><release version=\"1.2\" date=\"2020-01-01\"/>") << "1.2";
        // The older application root is read like component.
        QTest::newRow("old appdata root")
            << QByteArray("<application><releases><release version=\"0.9\"/></releases></application>") << "0.9";
        QTest::newRow("no releases") << QByteArray("<component><id>x</id></component>") << "";
        // Releases nested under another element are not the component's own, so nothing is found.
        QTest::newRow("releases of something else")
            << QByteArray("<component><artifact><releases><release version=\"9\"/></releases></artifact></component>")
            << "";
        // The version appears before the XML breaks, yet the result is empty. The whole document
        // must parse without error.
        QTest::newRow("broken XML") << QByteArray("<component><releases><release version=\"1.0\"></releases>") << "";
        QTest::newRow("not XML") << QByteArray("\xff\xfe garbage") << "";
    }
    void newestRelease()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, version);
        // value_or folds an absent result into an empty string, so a "" row cannot tell no result
        // from an empty version.
        QCOMPARE(AppMetainfo::newestVersion(xml).value_or(QString()), version);
    }

    // Whose AppStream file it is: the component's own id and launchables, never those it provides or extends;
    // and whether it is an application at all.
    void metainfoComponent_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("launchables");
        QTest::addColumn<bool>("application");
        // Only the desktop-id launchable counts, with its .desktop suffix dropped. The url
        // launchable is ignored.
        QTest::newRow("id and launchable")
            << QByteArray("<?xml version=\"1.0\"?><component type=\"desktop-application\"><id>org.kde.krita</id>"
                          "<launchable type=\"desktop-id\">org.kde.krita.desktop</launchable>"
                          "<launchable type=\"url\">https://krita.org</launchable></component>")
            << "org.kde.krita" << QStringList{"org.kde.krita"} << true;
        // Ids inside extends and provides belong to other components. An addon is not an
        // application.
        QTest::newRow("ids of other components left out")
            << QByteArray("<component type=\"addon\"><extends><id>org.gnome.Shell</id></extends><id>org.x.Addon</id>"
                          "<provides><id>org.x.Other</id></provides></component>")
            << "org.x.Addon" << QStringList{} << false;
        // In the old form, an id of type desktop has its .desktop suffix dropped. The root itself
        // counts as an application.
        QTest::newRow("old appdata naming its desktop entry")
            << QByteArray("<application><id type=\"desktop\">gimp.desktop</id></application>") << "gimp"
            << QStringList{} << true;
        // These three types count as applications, and so does a component with no type at all.
        for (const char *type : {"console-application", "web-application", "desktop"})
            QTest::addRow("type %s", type) << "<component type=\"" + QByteArray(type) + "\"><id>a.b.c</id></component>"
                                           << "a.b.c" << QStringList{} << true;
        QTest::newRow("no type") << QByteArray("<component><id>a.b.c</id></component>") << "a.b.c" << QStringList{}
                                 << true;
        // Every type in this list is rejected as an application, even though each component has a
        // valid id.
        for (const char *type : {"font", "runtime", "codec", "driver", "firmware", "icon-theme", "inputmethod",
                                 "localization", "service", "operating-system"})
            QTest::addRow("type %s", type) << "<component type=\"" + QByteArray(type) + "\"><id>a.b.c</id></component>"
                                           << "a.b.c" << QStringList{} << false;
        QTest::newRow("font of a desktop") << QByteArray("<component type=\"font\"><id>org.gnome.cantarell</id>"
                                                         "<provides><font>Cantarell</font></provides></component>")
                                           << "org.gnome.cantarell" << QStringList{} << false;
        // From here on each row expects an empty id and no application. Either no component comes
        // back, or it carries neither.
        QTest::newRow("no id") << QByteArray("<component><name>X</name></component>") << "" << QStringList{} << false;
        // A catalog wrapping several components is not a single component file.
        QTest::newRow("another root") << QByteArray("<components><component><id>a.b.c</id></component></components>")
                                      << "" << QStringList{} << false;
        // The id is read before the document breaks, but an unclosed root yields nothing.
        QTest::newRow("broken") << QByteArray("<component><id>a.b.c</id>") << "" << QStringList{} << false;
    }
    void metainfoComponent()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, id);
        QFETCH(QStringList, launchables);
        QFETCH(bool, application);
        const std::optional<AppMetainfo::Component> component = AppMetainfo::component(xml);
        // An absent component compares as an empty id, an empty launchable list and false.
        QCOMPARE(component ? component->id : QString(), id);
        QCOMPARE(component ? component->launchables : QStringList(), launchables);
        QCOMPARE(component && component->isApplication(), application);
    }

    // Both metainfo readers reject a FIFO and a file one byte past MaxFileBytes. The oversized
    // file starts with a well-formed component, so only its size decides.
    void metainfoFilesAreReadSafely()
    {
        FixtureTree tree;
        const QString fifo = tree.fifo(QStringLiteral("x.metainfo.xml"));
        const QString huge = tree.file(QStringLiteral("huge.metainfo.xml"), QByteArray("<component/>"));
        QVERIFY(::truncate(FileName::encode(huge).constData(), AppMetainfo::MaxFileBytes + 1) == 0);
        QVERIFY(!AppMetainfo::readNewestVersion(fifo));
        QVERIFY(!AppMetainfo::readNewestVersion(huge));
        QVERIFY(!AppMetainfo::readComponent(fifo));
        QVERIFY(!AppMetainfo::readComponent(huge));
    }

    // parse splits a file name into name and version. isAppImage only checks the suffix, which
    // must be exactly .AppImage or .appimage.
    void appImageNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("isAppImage");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        // Dashes separate the name, the version and the architecture, which is dropped.
        QTest::newRow("name, version, arch") << "Kestrel-1.2.3-x86_64.AppImage" << true << "Kestrel" << "1.2.3";
        QTest::newRow("lower-case extension") << "krita-5.2.2-x86_64.appimage" << true << "krita" << "5.2.2";
        QTest::newRow("no arch") << "Obsidian-1.5.3.AppImage" << true << "Obsidian" << "1.5.3";
        // The version starts at the first segment beginning with a digit, so earlier dashed words
        // stay in the name.
        QTest::newRow("dashes in the name") << "Super-Tux-Kart-1.4-x86_64.AppImage" << true << "Super-Tux-Kart" << "1.4";
        // Underscores separate like dashes, and a v before the digits stays in the version.
        QTest::newRow("v prefix and underscores") << "tool_v2.0_amd64.AppImage" << true << "tool" << "v2.0";
        // Segments between the version and the architecture stay in the version, giving 2.0-beta1.
        QTest::newRow("pre-release stays in the version") << "App-2.0-beta1-aarch64.AppImage" << true << "App"
                                                          << "2.0-beta1";
        // The first segment is always the name, even when it starts with a digit.
        QTest::newRow("leading digit is the name") << "3D-Viewer-2.1.AppImage" << true << "3D-Viewer" << "2.1";
        QTest::newRow("no version") << "Tool.AppImage" << true << "Tool" << "";
        QTest::newRow("arch only") << "Tool-x86_64.AppImage" << true << "Tool" << "";
        // Quotes, an apostrophe and non-ASCII letters stay in the name. The single digit after the
        // dash is the version.
        QTest::newRow("odd characters") << "Wei\u00df \"x\"'-7.AppImage" << true << "Wei\u00df \"x\"'" << "7";
        // Platform and processor words at the end are dropped, leaving no version.
        QTest::newRow("platform words, no version") << "Hoppscotch_linux_x64.AppImage" << true << "Hoppscotch" << "";
        // Platform words before the version are dropped as well.
        QTest::newRow("platform words before the version") << "Logseq-linux-x64-0.10.9.AppImage" << true << "Logseq"
                                                           << "0.10.9";
        // x86-64 is recognised even though a dash splits it like a separator.
        QTest::newRow("x86-64 after the version") << "LocalSend-1.14.0-linux-x86-64.AppImage" << true << "LocalSend"
                                                  << "1.14.0";
        // Without the suffix it is no AppImage, yet parse still splits the name the same way.
        QTest::newRow("no suffix") << "Logseq-linux-x64-0.10.9" << false << "Logseq" << "0.10.9";
        QTest::newRow("arm and i686") << "Tool_2.1_arm64.AppImage" << true << "Tool" << "2.1";
        // An architecture after a dot is also removed from the name.
        QTest::newRow("processor after a dot") << "Zoom.x86_64.AppImage" << true << "Zoom" << "";
        // A platform word in first place is kept, because the first segment is the name.
        QTest::newRow("a platform word first is the name") << "Linux-Assistant-1.0.AppImage" << true
                                                           << "Linux-Assistant" << "1.0";
        // A name of the suffix alone is neither an AppImage nor emptied: the whole string stays as
        // the name.
        QTest::newRow("extension alone") << ".AppImage" << false << ".AppImage" << "";
        // An upper-case suffix is not recognised, so it stays in the name.
        QTest::newRow("other case") << "Tool.APPIMAGE" << false << "Tool.APPIMAGE" << "";
        QTest::newRow("not one") << "tool.tar.gz" << false << "tool.tar.gz" << "";
    }
    void appImageNames()
    {
        QFETCH(QString, file);
        QFETCH(bool, isAppImage);
        QFETCH(QString, name);
        QFETCH(QString, version);
        // isAppImage and parse are checked apart, so parse runs on every row, including those that
        // are no AppImage.
        QCOMPARE(AppImageName::isAppImage(file), isAppImage);
        const AppImageName::Parts parts = AppImageName::parse(file);
        QCOMPARE(parts.name, name);
        QCOMPARE(parts.version, version);
    }

    // An AppImage by its header: "AI" and the image type at bytes 8 to 10 of an ELF header, read from a regular
    // file only.
    void appImageHeaders_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("type");
        // The literal is split after \x7f because a following E would otherwise be read as part of
        // the hex escape. The length 8 keeps the final zero byte.
        const QByteArray elf("\x7f" "ELF\x02\x01\x01\x00", 8);
        // The four bytes after the 16-byte header show that trailing content does not change the
        // answer.
        QTest::newRow("type 2") << elf + QByteArray("AI\x02\0\0\0\0\0" "rest", 12) << 2;
        QTest::newRow("type 1") << elf + QByteArray("AI\x01\0\0\0\0\0", 8) << 1;
        QTest::newRow("ELF without the mark") << elf + QByteArray(8, '\0') << 0;
        // Only image types 1 and 2 count. The mark with type 3 gives 0.
        QTest::newRow("another type") << elf + QByteArray("AI\x03\0\0\0\0\0", 8) << 0;
        // A script start has no ELF magic, so the mark that follows is not looked at.
        QTest::newRow("the mark without ELF") << QByteArray("#!/bin/sh\nAI\x02\0\0\0\0\0", 16) << 0;
        // These eleven bytes hold the mark and the type byte, yet still give 0. A read shorter
        // than the header is rejected.
        QTest::newRow("shorter than the header") << elf + QByteArray("AI\x02", 3) << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }
    void appImageHeaders()
    {
        QFETCH(QByteArray, header);
        QFETCH(int, type);
        // The same bytes are checked three ways: in memory, as a regular file, and through a
        // symbolic link to that file. The link is followed.
        QCOMPARE(AppImageHeader::type(QByteArrayView(header)), type);
        FixtureTree tree;
        const QString file = tree.file(QStringLiteral("file"), header);
        QCOMPARE(AppImageHeader::type(file), type);
        QCOMPARE(AppImageHeader::type(tree.link(QStringLiteral("link"), file)), type);
    }

    void appImageHeadersOfWhatIsNoFile()
    {
        FixtureTree tree;
        // A FIFO is never opened for reading (nothing blocks), a folder or a loop is nothing.
        QCOMPARE(AppImageHeader::type(tree.fifo(QStringLiteral("fifo"))), 0);
        QCOMPARE(AppImageHeader::type(tree.folder(QStringLiteral("folder"))), 0);
        // The link names its own path, so resolving it loops. That gives 0, not a hang or an
        // error.
        QCOMPARE(AppImageHeader::type(tree.link(QStringLiteral("loop"), tree.path(QStringLiteral("loop")))), 0);
        QCOMPARE(AppImageHeader::type(tree.path(QStringLiteral("missing"))), 0);
    }

    // Rows fix the id rules: at least three dot-separated elements, none empty or starting with a
    // digit. A dash may appear only in the last element, underscores anywhere, and only ASCII is
    // allowed.
    void flatpakIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("three elements") << "io.kestrel.Paint" << true;
        QTest::newRow("underscore and dash in the last") << "org.my_co.Tool-Beta" << true;
        QTest::newRow("two elements") << "kestrel.Paint" << false;
        QTest::newRow("dash before the last") << "org.my-co.Tool" << false;
        QTest::newRow("element starts with a digit") << "org.3d.Tool" << false;
        QTest::newRow("empty element") << "org..Tool" << false;
        QTest::newRow("dot dot") << ".." << false;
        // Path separators are rejected, so an id can never climb out of a folder.
        QTest::newRow("slash") << "org.x/../y.z" << false;
        // A leading dash is rejected.
        QTest::newRow("option-like") << "-org.x.y" << false;
        QTest::newRow("not ASCII") << QStringLiteral("org.caf\u00e9.App") << false;
        // Six characters plus 250 make 256, which is over the length limit.
        QTest::newRow("too long") << QStringLiteral("org.x.") + QString(250, u'a') << false;
    }
    void flatpakIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(FlatpakInstallation::isValidId(id), valid);
    }

    // apps lists only deployments whose current link stays inside the app's folder and whose
    // active link is relative and present, under a valid id.
    void flatpakInstallationReadsOnlyRealDeployments()
    {
        FixtureTree tree;
        const QString root = tree.path(QStringLiteral("flatpak"));
        const QString deployed = FlatpakFixture::deploy(
            tree, QStringLiteral("flatpak"), {QStringLiteral("io.good.App"), QStringLiteral("Good"), QStringLiteral("1")});
        // A complete-looking deployment outside the installation, which io.escape.App can reach
        // only by leaving its own folder.
        tree.folder(QStringLiteral("outside/x86_64/stable/c"));
        // "current" leaving the app's folder, "active" as an absolute path, no active deployment, a bad id.
        tree.link(QStringLiteral("flatpak/app/io.escape.App/current"), QStringLiteral("../../../outside/x86_64"));
        // io.absolute.App has a sound current link, but its active link is an absolute path to the
        // outside folder.
        tree.folder(QStringLiteral("flatpak/app/io.absolute.App/x86_64/stable"));
        tree.link(QStringLiteral("flatpak/app/io.absolute.App/current"), QStringLiteral("x86_64/stable"));
        tree.link(QStringLiteral("flatpak/app/io.absolute.App/x86_64/stable/active"), tree.path(QStringLiteral("outside")));
        // io.idle.App has a current link but no active link.
        tree.folder(QStringLiteral("flatpak/app/io.idle.App/x86_64/stable"));
        tree.link(QStringLiteral("flatpak/app/io.idle.App/current"), QStringLiteral("x86_64/stable"));
        // not-an-id is complete and fails only the id rule.
        tree.folder(QStringLiteral("flatpak/app/not-an-id/x86_64/stable/c"));
        tree.link(QStringLiteral("flatpak/app/not-an-id/current"), QStringLiteral("x86_64/stable"));
        tree.link(QStringLiteral("flatpak/app/not-an-id/x86_64/stable/active"), QStringLiteral("c"));

        const QList<FlatpakDeployment> apps = FlatpakInstallation::apps(root);
        // Exactly one deployment survives, and its path must equal the one deploy returned.
        QCOMPARE(apps.size(), 1);
        QCOMPARE(apps.first().id, QStringLiteral("io.good.App"));
        QCOMPARE(apps.first().arch, QStringLiteral("x86_64"));
        QCOMPARE(apps.first().branch, QStringLiteral("stable"));
        QCOMPARE(apps.first().path, deployed);
        // A missing root gives an empty list.
        QVERIFY(FlatpakInstallation::apps(tree.path(QStringLiteral("absent"))).isEmpty());
    }

    // Nothing installed and "can't tell what is installed" are different answers.
    void flatpakListingTellsUnreadableFromEmpty_data()
    {
        QTest::addColumn<QString>("installation");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("unreadableIds");
        // A missing installation is nothing installed, with error 0.
        QTest::newRow("no installation") << "absent" << 0 << QStringList{};
        // The root lies under media/u, a folder passed as a mount folder, and does not exist. That
        // reads as a disk not mounted, with ENOMEDIUM, rather than as absent.
        QTest::newRow("installation on a disk not mounted") << "not mounted" << ENOMEDIUM << QStringList{};
        // Here the root is the empty disk folder itself, which still reports ENOMEDIUM.
        QTest::newRow("installation at the root of a disk not mounted") << "mount point" << ENOMEDIUM << QStringList{};
        QTest::newRow("installation without apps") << "empty" << 0 << QStringList{};
        QTest::newRow("app folder is a file") << "file" << ENOTDIR << QStringList{};
        QTest::newRow("app folder is a link loop") << "loop" << ELOOP << QStringList{};
        QTest::newRow("app folder without permission") << "mode 000" << EACCES << QStringList{};
        // One locked app leaves the listing readable, with error 0, but names that app among the
        // unreadable ids.
        QTest::newRow("one app's folder without permission") << "app mode 000" << 0 << QStringList{"io.closed.App"};
    }
    void flatpakListingTellsUnreadableFromEmpty()
    {
        QFETCH(QString, installation);
        QFETCH(int, error);
        QFETCH(QStringList, unreadableIds);
        FixtureTree tree;
        // Paths below these folders count as removable-disk locations for list.
        const QStringList mountFolders{tree.folder(QStringLiteral("media/u"))};
        const QString root = installation == QLatin1String("not mounted")
            ? tree.path(QStringLiteral("media/u/sd/flatpak"))
            : installation == QLatin1String("mount point") ? tree.path(QStringLiteral("media/u/sd"))
                                                           : tree.path(QStringLiteral("flatpak"));
        // The path set to mode 0 in the two permission rows, empty in all others.
        QString locked;
        if (installation == QLatin1String("mount point")) {
            // The disk's mount point, left empty when it went.
            tree.folder(QStringLiteral("media/u/sd"));
        } else if (installation == QLatin1String("empty")) {
            // A repo folder without an app folder is an empty installation, error 0.
            tree.folder(QStringLiteral("flatpak/repo"));
        } else if (installation == QLatin1String("file")) {
            // A regular file where the app folder belongs gives ENOTDIR.
            tree.file(QStringLiteral("flatpak/app"), 10);
        } else if (installation == QLatin1String("loop")) {
            // A link to its own path gives ELOOP.
            tree.link(QStringLiteral("flatpak/app"), root + QStringLiteral("/app"));
        } else if (installation != QLatin1String("absent") && installation != QLatin1String("not mounted")) {
            // Deploys one app, then locks either the whole app folder, which gives EACCES, or only
            // that app's folder.
            FlatpakFixture::deploy(tree, QStringLiteral("flatpak"),
                                   {QStringLiteral("io.closed.App"), QStringLiteral("Closed"), QStringLiteral("1")});
            locked = root + (installation == QLatin1String("mode 000") ? QStringLiteral("/app")
                                                                       : QStringLiteral("/app/io.closed.App"));
        }
        // Declared after tree, so it runs first on scope exit and restores mode 0755. It runs even
        // when a QVERIFY or the QSKIP leaves early.
        const auto restore = qScopeGuard([&locked] {
            if (!locked.isEmpty())
                ::chmod(FileName::encode(locked).constData(), 0755);
        });
        if (!locked.isEmpty()) {
            QVERIFY(::chmod(FileName::encode(locked).constData(), 0) == 0);
            // If the folder is still readable at mode 0, the user ignores modes, so the permission
            // rows cannot be tested.
            if (::access(FileName::encode(locked).constData(), R_OK | X_OK) == 0)
                QSKIP("this user reads folders whatever their mode (root): the other rows cover the rule");
        }

        const FlatpakListing listing = FlatpakInstallation::list(root, mountFolders);
        QCOMPARE(listing.error, error);
        // isReadable must hold exactly when error is 0.
        QCOMPARE(listing.isReadable(), error == 0);
        // apps is empty in every row, because no app could be read.
        QVERIFY(listing.apps.isEmpty());
        QCOMPARE(listing.unreadableIds, unreadableIds);
    }

    // Flatpak's own configuration names further system installations, each by the Path= of its group.
    void flatpakConfigurationNamesMoreInstallations()
    {
        // Only .conf files are read, in file-name order, and only [Installation "name"] groups.
        // Spaces around = are trimmed and a trailing slash is dropped. Relative paths and repeated
        // paths are left out.
        FixtureTree tree;
        const QString folder = tree.folder(QStringLiteral("installations.d"));
        tree.file(QStringLiteral("installations.d/b-sdcard.conf"),
                  QByteArray("[Installation \"sdcard\"]\nPath=/run/media/u/sd/flatpak/\nStorageType=sdcard\n"));
        tree.file(QStringLiteral("installations.d/a-extra.conf"),
                  QByteArray("# extra\n[Installation \"extra\"]\nDisplayName=Extra\nPath = /opt/flatpak\n"
                             "[Installation \"again\"]\nPath=/run/media/u/sd/flatpak\n[Other]\nPath=/not/this\n"
                             "[Installation \"relative\"]\nPath=flatpak\n"));
        // A non-.conf file is ignored even with a valid group, and the FIFO is skipped without
        // blocking.
        tree.file(QStringLiteral("installations.d/readme.txt"), QByteArray("[Installation \"x\"]\nPath=/no\n"));
        tree.fifo(QStringLiteral("installations.d/fifo.conf"));
        using Declared = FlatpakInstallation::Declared;
        // Traced: a-extra gives extra and again. The [Other] group and the relative path are
        // skipped. b-sdcard's path matches again once its trailing slash goes, so sdcard is
        // dropped as a repeat.
        QCOMPARE(FlatpakInstallation::configuredInstallations(folder),
                 (QList<Declared>{{"extra", "/opt/flatpak"}, {"again", "/run/media/u/sd/flatpak"}}));
        // A missing folder gives an empty list.
        QVERIFY(FlatpakInstallation::configuredInstallations(tree.path(QStringLiteral("absent"))).isEmpty());
    }

    // find picks a size for the wanted pixel count. It falls back to scalable or other sizes and
    // skips anything that is not a regular file.
    void iconsPreferAFittingSize()
    {
        FixtureTree tree;
        const QString icons = tree.path(QStringLiteral("icons"));
        const QString big = tree.file(QStringLiteral("icons/hicolor/256x256/apps/a.png"), FlatpakFixture::png(256));
        const QString fit = tree.file(QStringLiteral("icons/hicolor/128x128/apps/a.png"), FlatpakFixture::png(128));
        tree.file(QStringLiteral("icons/hicolor/32x32/apps/a.png"), FlatpakFixture::png(32));
        const QString svg = tree.file(QStringLiteral("icons/hicolor/scalable/apps/b.svg"), QByteArray("<svg/>"));
        const QString small = tree.file(QStringLiteral("icons/hicolor/48x48/apps/c.png"), FlatpakFixture::png(48));
        // A FIFO at exactly the wanted size is skipped, so c falls back to the 48-pixel file.
        tree.fifo(QStringLiteral("icons/hicolor/128x128/apps/c.png"));
        QCOMPARE(HicolorIcon::find(icons, QStringLiteral("a"), 128), fit);
        // For 200 pixels, the 256 file is chosen over the 128 one.
        QCOMPARE(HicolorIcon::find(icons, QStringLiteral("a"), 200), big);
        // b exists only as scalable SVG, which is returned for any size.
        QCOMPARE(HicolorIcon::find(icons, QStringLiteral("b"), 128), svg);
        QCOMPARE(HicolorIcon::find(icons, QStringLiteral("c"), 128), small);
        // A name with slashes and .. is refused even though it would reach an existing a.png.
        QVERIFY(HicolorIcon::find(icons, QStringLiteral("../hicolor/128x128/apps/a"), 128).isEmpty());
        // An empty name finds nothing.
        QVERIFY(HicolorIcon::find(icons, QString(), 128).isEmpty());
    }

    // The id is the name key of the [Application] group only, and the rest of the file does not
    // matter.
    void flatpakInfoNamesTheApp_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("id");
        QTest::newRow("app") << QByteArray("[Application]\nname=io.kestrel.Paint\nruntime=x\n\n[Instance]\nx=1\n")
                             << "io.kestrel.Paint";
        // A runtime's info has no [Application] group, so no id.
        QTest::newRow("runtime only") << QByteArray("[Runtime]\nname=org.example.Platform\n") << "";
        // A name key in another group does not count, and named is not name.
        QTest::newRow("name in another group") << QByteArray("[Instance]\nname=nope\n[Application]\nnamed=x\n") << "";
        // An empty file gives an empty id.
        QTest::newRow("empty") << QByteArray() << "";
    }
    void flatpakInfoNamesTheApp()
    {
        QFETCH(QByteArray, info);
        QFETCH(QString, id);
        QCOMPARE(RunningApplications::flatpakIdOf(info), id);
    }
};

QUILLMERE_TEST(LinuxAppReadersTest)
#include "tst_LinuxAppReaders.moc"
