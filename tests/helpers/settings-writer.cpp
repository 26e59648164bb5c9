// A second copy of the program changing the same settings file: sets one key through SettingsStore, again and
// again, as a page stores a choice.
//   quillmere-test-settings-writer FILE KEY COUNT
// Prints "ready" once it has read the file and waits for a line on its input, so that two writers start together;
// then sets KEY to "0".."COUNT-1", lets its event loop write what waits for the other's write, and prints "written", or
// "unsaved: why" when its last change stayed in memory.

#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: quillmere-test-settings-writer FILE KEY COUNT\n");
        return 2;
    }
    const QString key = arguments.at(2);
    const int count = arguments.at(3).toInt();

    SettingsStore store(arguments.at(1));
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 3;

    for (int i = 0; i < count; ++i)
        store.setString(key, QString::number(i));
    // The last change may wait for the other copy's write: the event loop writes it once the lock is free, as the
    // program's window does.
    const QDeadlineTimer deadline(60000);
    while (store.hasUnsavedChanges() && store.isWaitingForLock() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (store.hasUnsavedChanges())
        std::printf("unsaved: %s\n", qPrintable(store.failure()));
    else
        std::printf("written\n");
    return 0;
}
