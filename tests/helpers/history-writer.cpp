// A second copy of the program writing the same history: records entries into a history folder through
// HistoryService, as a run records them.
//   quillmere-test-history-writer FOLDER COUNT NAME
// Prints "ready" once it has read the file and waits for a line on its input, so that two writers start
// together; then records COUNT entries titled "NAME 0".."NAME COUNT-1" half a millisecond apart and prints
// "kept K": how many of its own entries its list holds after the last write.

#include "foundation/HistoryEntry.h"
#include "foundation/HistoryService.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <QUuid>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: quillmere-test-history-writer FOLDER COUNT NAME\n");
        return 2;
    }
    const QString folder = arguments.at(1);
    const int count = arguments.at(2).toInt();
    const QString name = arguments.at(3);

    HistoryService service(folder);
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 3;

    QSet<QUuid> own;
    for (int i = 0; i < count; ++i) {
        const HistoryEntry entry = HistoryEntry::make(HistoryEntry::Kind::Organize,
                                                      name + QLatin1Char(' ') + QString::number(i), {}, i, true);
        own.insert(entry.id);
        service.record(entry);
        // The record shows on the next turn of the event loop and is written on a worker.
        QCoreApplication::processEvents();
        QThread::usleep(500);
    }
    while (!service.isSettled()) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    int kept = 0;
    for (const HistoryEntry &entry : service.entries())
        kept += own.contains(entry.id) ? 1 : 0;
    std::printf("kept %d\n", kept);
    return 0;
}
