/*
 * Checks how a launcher's Exec= line is read into words without running anything: which words name
 * programs, which are plain names, and which are Flatpak app ids. It also checks how a home folder
 * is put into a path and how a program search path finds executables. Each test builds a
 * FixtureTree whose fake programs are scripts that create a "ran" file, and ends by checking that
 * file is absent, so any launch fails the test. The table-driven test sends each row through
 * DesktopEntry::parse and command(). It compares programs as sorted lists and compares names and
 * flatpakApps in their order.
 */
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "platform/DesktopEntry.h"
#include "platform/FileName.h"
#include "platform/ProgramSearchPath.h"
#include "platform/ShellCommand.h"

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// A launcher's command read word by word, as a shell would read it, and nothing of it run: the programs on
// the search path are scripts that leave a mark when they run.
class ShellCommandTest : public QObject
{
    Q_OBJECT

private:
    // An executable that marks that it ran.
    static QString fakeProgram(FixtureTree &tree, const QString &relative)
    {
        // The script creates the tree's "ran" file. The path is written inside double quotes, so a
        // tree folder with spaces still names a single file.
        const QString path =
            tree.file(relative, "#!/bin/sh\ntouch \"" + FileName::encode(tree.path(QStringLiteral("ran"))) + "\"\n");
        ::chmod(FileName::encode(path).constData(), 0755);
        return path;
    }

private Q_SLOTS:
    // Every word that can name a file is a program (absolute, in its command's folder, or a bare name on the
    // search path, where bin holds sh, sleep, mangohud and tiny-rdm); every plain word is a name.
    void programsAndNamesOfAnExec_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("folder"); // the entry's Path=
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("flatpakApps");
        // This file is never created in the tree. Absolute paths are expected as written without a
        // check on disk, as the codium and nextcloud rows also show.
        const QString image = QStringLiteral("/opt/t/Tiny.AppImage");
        // "<bin>" stands for the tree's bin folder and is replaced with its real path before
        // comparing, since that path changes from run to run.
        QTest::newRow("bare name on the search path")
            << "tiny-rdm %U"
            << "" << QStringList{"<bin>/tiny-rdm"} << QStringList{"tiny-rdm"} << QStringList{};
        QTest::newRow("absolute path") << "/usr/share/codium/codium --unity-launch %F"
                                       << "" << QStringList{"/usr/share/codium/codium"} << QStringList{"codium"}
                                       << QStringList{};
        QTest::newRow("quoted path with spaces")
            << "\"/opt/My Apps/nextcloud\" --background"
            << "" << QStringList{"/opt/My Apps/nextcloud"} << QStringList{"nextcloud"} << QStringList{};
        // The ~ is expanded with the home "/home/u" that the test passes to programs().
        QTest::newRow("home path") << "~/bin/tool"
                                   << "" << QStringList{"/home/u/bin/tool"} << QStringList{"tool"} << QStringList{};
        // Neither env nor krita is in the fake bin folder, so no program is found. The two
        // assignments are skipped, and only the command words become names.
        QTest::newRow("env with settings") << "env GDK_BACKEND=x11 QT_SCALE=2 krita %U"
                                           << "" << QStringList{} << QStringList{"env", "krita"} << QStringList{};
        // The -u option takes WAYLAND_DISPLAY as its value, so vlc is read as the command.
        QTest::newRow("env unsetting a variable")
            << "/usr/bin/env -u WAYLAND_DISPLAY vlc"
            << "" << QStringList{"/usr/bin/env"} << QStringList{"env", "vlc"} << QStringList{};
        // -i takes no value, -u takes X, --unset=Y carries its own value, and A=1 is skipped,
        // which leaves /opt/a/app.
        QTest::newRow("env with options and settings")
            << "env -i -u X --unset=Y A=1 /opt/a/app"
            << "" << QStringList{"/opt/a/app"} << QStringList{"env", "app"} << QStringList{};
        // The -S string is split into words again, as env itself would split it.
        QTest::newRow("env -S") << "env -S \"A=1 /opt/a/app --flag\""
                                << "" << QStringList{"/opt/a/app"} << QStringList{"env", "app"} << QStringList{};
        // -C sets the folder, so ./app resolves to /opt/a/app.
        QTest::newRow("env -C") << "env -C /opt/a ./app"
                                << "" << QStringList{"/opt/a/app"} << QStringList{"env", "app"} << QStringList{};
        // An assignment before the command is skipped even without a shell around it.
        QTest::newRow("a leading assignment outside a shell")
            << "GDK_SCALE=2 /usr/bin/krita"
            << "" << QStringList{"/usr/bin/krita"} << QStringList{"krita"} << QStringList{};
        QTest::newRow("nice") << "nice -n 10 /opt/a/app"
                              << "" << QStringList{"/opt/a/app"} << QStringList{"nice", "app"} << QStringList{};
        // -c takes 3 as its value, while -t is a flag, so the next word is the program.
        QTest::newRow("ionice") << "ionice -c 3 -t /opt/a/app"
                                << "" << QStringList{"/opt/a/app"} << QStringList{"ionice", "app"} << QStringList{};
        // Each wrapper keeps its own option rules: nice's -5 is a flag, ionice's -c2 and -n7 carry
        // their values, and taskset's 0-3 is skipped as its argument. Every wrapper stays a name,
        // in the order given.
        QTest::newRow("wrappers in a row") << "env A=1 nice -5 ionice -c2 -n7 taskset 0-3 /opt/a/app"
                                           << "" << QStringList{"/opt/a/app"}
                                           << QStringList{"env", "nice", "ionice", "taskset", "app"} << QStringList{};
        // --command=krita supplies the name krita, while the app id goes to flatpakApps and not to
        // names. The @@u and @@ markers and %U add nothing.
        QTest::newRow("flatpak run with a command")
            << "/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=krita org.kde.krita @@u %U @@"
            << "" << QStringList{"/usr/bin/flatpak"} << QStringList{"flatpak", "run", "krita"}
            << QStringList{"org.kde.krita"};
        // From a full ref such as app/ID/arch/branch, only the id is kept.
        QTest::newRow("flatpak run of a ref")
            << "flatpak run app/org.kde.krita/x86_64/stable"
            << "" << QStringList{} << QStringList{"flatpak", "run"} << QStringList{"org.kde.krita"};
        // The --user option before run is passed over, and the //beta branch is cut from the id.
        QTest::newRow("flatpak run of an id and branch")
            << "flatpak --user run org.kde.krita//beta"
            << "" << QStringList{} << QStringList{"flatpak", "run"} << QStringList{"org.kde.krita"};
        // Only the run subcommand yields apps; with any other subcommand, its words stay plain
        // names.
        QTest::newRow("flatpak doing something else")
            << "flatpak update org.kde.krita"
            << "" << QStringList{} << QStringList{"flatpak", "update", "org.kde.krita"} << QStringList{};
        // sh is found in the fake bin. steam is only a name there, because bin/steam is a folder
        // and not a file.
        QTest::newRow("through sh -c") << "sh -c \"steam -silent %U\""
                                       << "" << QStringList{"<bin>/sh"} << QStringList{"sh", "steam"} << QStringList{};
        QTest::newRow("sh -c with an assignment")
            << "sh -c \"VAR=1 /usr/bin/notesnook %U\""
            << "" << QStringList{"/usr/bin/notesnook", "<bin>/sh"} << QStringList{"sh", "notesnook"} << QStringList{};
        QTest::newRow("sh -c with exec") << "sh -c \"exec /opt/notesnook/notesnook\""
                                         << "" << QStringList{"/opt/notesnook/notesnook", "<bin>/sh"}
                                         << QStringList{"sh", "notesnook"} << QStringList{};
        // bash is not in the fake bin. The cd sets the folder in which ./notesnook is resolved.
        QTest::newRow("bash -c past cd &&")
            << "bash -c \"cd /opt/x && ./notesnook\""
            << "" << QStringList{"/opt/x/notesnook"} << QStringList{"bash", "notesnook"} << QStringList{};
        // The second cd is relative to the first, so x becomes /opt/x, and bin/app is resolved
        // from there.
        QTest::newRow("cd; then a relative folder")
            << "sh -c \"cd /opt; cd x && exec bin/app --tray\""
            << "" << QStringList{"/opt/x/bin/app", "<bin>/sh"} << QStringList{"sh", "app"} << QStringList{};
        // A cd to an unexpanded variable leaves the folder unknown, so ./app gives a name but no
        // path.
        QTest::newRow("cd to a folder nobody knows")
            << "sh -c \"cd \\\"$APPDIR\\\" && ./app\""
            << "" << QStringList{"<bin>/sh"} << QStringList{"sh", "app"} << QStringList{};
        // Once the folder is known, bare words are also taken as files in it, so both appimage-run
        // and Tiny.AppImage are resolved against /opt/t.
        QTest::newRow("cd, then a file named in that folder")
            << "sh -c \"cd /opt/t && appimage-run Tiny.AppImage\""
            << "" << QStringList{"/opt/t/appimage-run", image, "<bin>/sh"}
            << QStringList{"sh", "appimage-run", "Tiny.AppImage"} << QStringList{};
        // -lc is read as combined flags ending in c. The single quotes keep the space in the path,
        // and the redirection targets are not words of the command.
        QTest::newRow("bash -lc, quotes and a redirection")
            << "bash -lc \"'/opt/My App/app' --x 2>&1 >/dev/null\""
            << "" << QStringList{"/opt/My App/app"} << QStringList{"bash", "app"} << QStringList{};
        // -o takes pipefail as its value, and -ec ends in c, so the quoted string is the script.
        // logger, after the pipe, is a name but not a program, because bin/logger is not
        // executable.
        QTest::newRow("shell options with a value")
            << "bash -o pipefail -ec \"/opt/a/app | logger\""
            << "" << QStringList{"/opt/a/app"} << QStringList{"bash", "app", "logger"} << QStringList{};
        // A shell nested in a shell is read level by level, and each shell becomes a name.
        QTest::newRow("shell in a shell")
            << "sh -c \"exec bash -c 'exec /opt/a/app'\""
            << "" << QStringList{"/opt/a/app", "<bin>/sh"} << QStringList{"sh", "bash", "app"} << QStringList{};
        // $HOME inside the script is expanded like ~.
        QTest::newRow("home in a shell") << "sh -c \"$HOME/Applications/Tool.AppImage\""
                                         << "" << QStringList{"/home/u/Applications/Tool.AppImage", "<bin>/sh"}
                                         << QStringList{"sh", "Tool.AppImage"} << QStringList{};
        // An unclosed quote inside the -c string drops that inner script, so only the outer sh
        // remains.
        QTest::newRow("a quote not closed") << "sh -c \"'/opt/a/app\""
                                            << "" << QStringList{"<bin>/sh"} << QStringList{"sh"} << QStringList{};
        // A script given to sh as its argument counts as a program.
        QTest::newRow("sh running a script")
            << "sh /opt/a/run.sh"
            << "" << QStringList{"/opt/a/run.sh", "<bin>/sh"} << QStringList{"sh", "run.sh"} << QStringList{};
        // sleep is in the fake bin, so it is a program, while its argument 10 is neither a name
        // nor a program.
        QTest::newRow("delayed autostart") << "sh -c \"sleep 10 && " + image + "\""
                                           << "" << QStringList{image, "<bin>/sh", "<bin>/sleep"}
                                           << QStringList{"sh", "sleep", "Tiny.AppImage"} << QStringList{};
        QTest::newRow("sleep; exec") << "bash -c \"sleep 5; exec " + image + "\""
                                     << "" << QStringList{image, "<bin>/sleep"}
                                     << QStringList{"bash", "sleep", "Tiny.AppImage"} << QStringList{};
        // export is neither a name nor a program, and the assignment it sets is skipped.
        QTest::newRow("export first") << "sh -c \"export GDK_BACKEND=x11; " + image + "\""
                                      << "" << QStringList{image, "<bin>/sh"} << QStringList{"sh", "Tiny.AppImage"}
                                      << QStringList{};
        // test and its operand add nothing. The image, named twice, appears once in the expected
        // lists.
        QTest::newRow("test, then the program")
            << "sh -c \"test -x " + image + " && " + image + "\""
            << "" << QStringList{image, "<bin>/sh"} << QStringList{"sh", "Tiny.AppImage"} << QStringList{};
        // false adds nothing, while ||, | and & each separate commands.
        QTest::newRow("or, pipe and background")
            << "sh -c \"false || " + image + " | logger &\""
            << "" << QStringList{image, "<bin>/sh"} << QStringList{"sh", "Tiny.AppImage", "logger"} << QStringList{};
        QTest::newRow("systemd-run") << "systemd-run --user --scope " + image << "" << QStringList{image}
                                     << QStringList{"systemd-run", "Tiny.AppImage"} << QStringList{};
        QTest::newRow("appimage-run") << "appimage-run " + image << "" << QStringList{image}
                                      << QStringList{"appimage-run", "Tiny.AppImage"} << QStringList{};
        QTest::newRow("mangohud") << "mangohud " + image << "" << QStringList{image, "<bin>/mangohud"}
                                  << QStringList{"mangohud", "Tiny.AppImage"} << QStringList{};
        // -q is taken as a flag, so the image is the command.
        QTest::newRow("proxychains4 -q") << "proxychains4 -q " + image << "" << QStringList{image}
                                         << QStringList{"proxychains4", "Tiny.AppImage"} << QStringList{};
        QTest::newRow("firejail --appimage") << "firejail --appimage " + image << "" << QStringList{image}
                                             << QStringList{"firejail", "Tiny.AppImage"} << QStringList{};
        // The value of -n, box, is expected among the names. The -- ends the options.
        QTest::newRow("distrobox-enter") << "distrobox-enter -n box -- tiny-rdm"
                                         << "" << QStringList{"<bin>/tiny-rdm"}
                                         << QStringList{"distrobox-enter", "box", "tiny-rdm"} << QStringList{};
        // The Path= folder is the base for ./tiny.
        QTest::newRow("run in the entry's Path=")
            << "./tiny --x"
            << "/opt/tiny" << QStringList{"/opt/tiny/tiny"} << QStringList{"tiny"} << QStringList{};
        // The URL, the field codes, the option and @@u add nothing, and xdg-open is not in the
        // fake bin.
        QTest::newRow("field codes, options and a URL")
            << "xdg-open https://example.org/app %u -x @@u"
            << "" << QStringList{} << QStringList{"xdg-open"} << QStringList{};
        // Names keep the order in which they first appear. Programs are sorted before the
        // comparison, so only their set is checked.
        QTest::newRow("words named again, each once in the order first named")
            << "sh -c \"/opt/a/app && tiny-rdm; /opt/a/app && flatpak run org.kde.krita || flatpak run org.kde.krita "
               "&& tiny-rdm\""
            << "" << QStringList{"<bin>/sh", "/opt/a/app", "<bin>/tiny-rdm"}
            << QStringList{"sh", "app", "tiny-rdm", "flatpak", "run"} << QStringList{"org.kde.krita"};
        // With an empty exec, no Exec= line is written at all, and every list comes back empty.
        QTest::newRow("missing") << ""
                                 << "" << QStringList{} << QStringList{} << QStringList{};
    }
    void programsAndNamesOfAnExec()
    {
        QFETCH(QString, exec);
        QFETCH(QString, folder);
        QFETCH(QStringList, programs);
        QFETCH(QStringList, names);
        QFETCH(QStringList, flatpakApps);
        FixtureTree tree;
        const QString bin = tree.folder(QStringLiteral("bin"));
        // These four scripts are the only executables the search path can find.
        for (const char *name : {"sh", "sleep", "mangohud", "tiny-rdm"})
            fakeProgram(tree, QStringLiteral("bin/") + QLatin1String(name));
        // Not executable, and no file: neither is found.
        tree.file(QStringLiteral("bin/logger"), QByteArray("data"));
        // A folder that carries a program's name must not count as that program.
        tree.folder(QStringLiteral("bin/steam"));
        QByteArray text("[Desktop Entry]\n");
        // An empty exec writes no Exec= key at all, rather than an empty one.
        if (!exec.isEmpty())
            text += "Exec=" + exec.toUtf8() + '\n';
        if (!folder.isEmpty())
            text += "Path=" + folder.toUtf8() + '\n';
        const std::optional<DesktopEntry> entry = DesktopEntry::parse(text);
        QVERIFY(entry);
        const ShellCommand command = entry->command();

        // The search path holds only the fake bin folder, so programs outside the tree come only
        // from paths written in the command.
        QStringList found = command.programs(ProgramSearchPath({bin}), QStringLiteral("/home/u"));
        found.sort();
        // The placeholder is replaced before sorting, so both lists are sorted by the same real
        // text.
        programs.replaceInStrings(QStringLiteral("<bin>"), bin);
        programs.sort();
        QCOMPARE(found, programs);
        QCOMPARE(command.names(), names);
        QCOMPARE(command.flatpakApps(), flatpakApps);
        // Reading the command must not have run any of the scripts.
        QVERIFY(!FixtureTree::exists(tree.path(QStringLiteral("ran"))));
    }

    // Only words written as paths, when a bare word in the command's folder may be no file at all.
    void pathsAsWritten()
    {
        // Parsed directly, without a desktop entry, so no Path= folder applies. The cd alone sets
        // the folder.
        const std::optional<ShellCommand> command =
            ShellCommand::parse(QStringLiteral("cd /opt/t && ./tiny --level hard ~/notes.txt"));
        QVERIFY(command);
        const QString home = QStringLiteral("/home/u");
        // With false, only words written as paths are returned: ./tiny under the cd folder and
        // ~/notes.txt under home. The option --level is never a path.
        QCOMPARE(command->paths(home, false), (QStringList{"/opt/t/tiny", "/home/u/notes.txt"}));
        // By default, the bare word hard is also taken as a possible file in /opt/t, even though
        // no such file needs to exist.
        QCOMPARE(command->paths(home), (QStringList{"/opt/t/tiny", "/opt/t/hard", "/home/u/notes.txt"}));
        // At the top level, an unclosed quote makes the whole parse fail, unlike inside sh -c,
        // where only the inner script is dropped.
        QVERIFY(!ShellCommand::parse(QStringLiteral("tiny 'unclosed")));
    }

    void homeInAPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("result");
        QTest::newRow("$HOME") << "$HOME/a"
                               << "/home/u"
                               << "/home/u/a";
        // The braced form is expanded as well, and the .. is resolved, which gives /home/u/b.
        QTest::newRow("${HOME}") << "${HOME}/a/../b"
                                 << "/home/u"
                                 << "/home/u/b";
        QTest::newRow("~") << "~/a"
                           << "/home/u"
                           << "/home/u/a";
        QTest::newRow("~ alone") << "~"
                                 << "/home/u"
                                 << "/home/u";
        // Another user's ~ is not resolved and is returned unchanged.
        QTest::newRow("another user's home") << "~other/a"
                                             << "/home/u"
                                             << "~other/a";
        // With no home known, a home-relative path gives an empty result and not a guess.
        QTest::newRow("no home known") << "~/a"
                                       << ""
                                       << "";
        QTest::newRow("absolute") << "/opt/a"
                                  << "/home/u"
                                  << "/opt/a";
    }
    void homeInAPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, home);
        QFETCH(QString, result);
        QCOMPARE(ShellCommand::withHome(path, home), result);
    }

    // As a shell finds a command: the first folder that holds an executable regular file of that name, a
    // link to one counting; the folders' names are read again once a folder changes.
    void searchPathFindsAsAShellDoes()
    {
        FixtureTree tree;
        const QString first = tree.folder(QStringLiteral("first"));
        const QString second = tree.folder(QStringLiteral("second"));
        // This file is not executable, so the lookup passes over it to the executable tool in the
        // second folder.
        tree.file(QStringLiteral("first/tool"), QByteArray("not executable"));
        const QString tool = fakeProgram(tree, QStringLiteral("second/tool"));
        const QString image = fakeProgram(tree, QStringLiteral("opt/tiny/tiny"));
        // A link to an executable counts, and the link's own path is returned, not its target.
        const QString linked = tree.link(QStringLiteral("first/tiny"), image);
        // A link whose target is missing is not found.
        tree.link(QStringLiteral("first/dangling"), tree.path(QStringLiteral("gone")));
        // The relative folder and the repeated first folder are dropped, which leaves first and
        // second in their first order.
        const ProgramSearchPath search({first, QStringLiteral("relative/bin"), second, first});
        QCOMPARE(search.folders(), (QStringList{first, second}));
        QCOMPARE(search.find(QStringLiteral("tool")), tool);
        QCOMPARE(search.find(QStringLiteral("tiny")), linked);
        QVERIFY(search.find(QStringLiteral("dangling")).isEmpty());
        QVERIFY(search.find(QStringLiteral("absent")).isEmpty());
        // A name containing a slash is not looked up in any folder.
        QVERIFY(search.find(QStringLiteral("../second/tool")).isEmpty());

        const QString added = fakeProgram(tree, QStringLiteral("first/added"));
        // The folder's time is set a minute ahead, so it reads as changed and its names are read
        // again before the new lookup.
        QVERIFY(FixtureTree::setModified(first, QDateTime::currentDateTimeUtc().addSecs(60)));
        QCOMPARE(ProgramSearchPath({first}).find(QStringLiteral("added")), added);
        QVERIFY(!FixtureTree::exists(tree.path(QStringLiteral("ran"))));
    }
};

QUILLMERE_TEST(ShellCommandTest)
#include "tst_ShellCommand.moc"
