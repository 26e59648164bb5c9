// Runs every test class registered in this area's executable.
// "tst_area ClassName [qtest options]" runs one class only.

#include "TestRegistry.h"

#include "foundation/HistoryService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    // Nothing a test does may touch the developer's own settings, history or Trash.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char *folder : {"config", "data", "cache", "state"})
        QDir(home.path()).mkpath(QString::fromLatin1(folder));
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("cache")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath("state")));

#ifdef QUILLMERE_TEST_FONTCONFIG_FILE
    // Text measures the same on every machine: the tests draw with their own font set, not with whatever fonts
    // this one has installed. A FONTCONFIG_FILE given from outside wins (to compare with the system's fonts).
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        qputenv("FONTCONFIG_FILE", QUILLMERE_TEST_FONTCONFIG_FILE);
#endif

    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // The program's one history is placed where the data folder points when it is first used, and stays there: made
    // now, it lives in this runner's home, not in the fixture home of whichever test came first, which every later
    // write would make again after that test removed it.
    HistoryService::shared();

    const char *only = nullptr;
    std::vector<char *> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!only && argv[i][0] != '-' && i == 1)
            only = argv[i];
        else
            args.push_back(argv[i]);
    }

    int failures = 0;
    int ran = 0;
    for (const auto &[name, factory] : registeredTests()) {
        if (only && std::strcmp(only, name) != 0)
            continue;
        std::unique_ptr<QObject> test(factory());
        failures += QTest::qExec(test.get(), int(args.size()), args.data());
        ++ran;
    }
    if (ran == 0) {
        qWarning("no test class ran");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
