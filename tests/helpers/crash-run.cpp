// A process whose runs a test kills outright, as a crash ends them: two runs that change files, each held
// forever at the moment its item is half done.
//
//   quillmere-test-crash-run MOVE_FROM MOVE_TO TRASH_ITEM
//
// One run moves MOVE_FROM to MOVE_TO on another file system and is held once its partial copy holds part
// of the file ("partial" on standard output); the other moves TRASH_ITEM to the Trash with administrator
// rights and is held while the reserved Trash record waits for its item ("reserved"). HOME and the XDG
// variables say where the Trash and the state folder are.

#include "foundation/FileRun.h"
#include "platform/AdminRunner.h"
#include "platform/NoReplaceMove.h"
#include "platform/Trash.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {

void announceAndHold(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

void holdWithPartPartiallyCopied()
{
    // The copy looks at its stop flag once per chunk: the third look has two chunks written.
    static std::atomic<int> looks{0};
    if (++looks == 3)
        announceAndHold("partial");
}

// An administrator's command that never ends, as one waiting at its password prompt.
class WaitingAdminRunner : public AdminRunner
{
public:
    AdminOutcome execute(const QStringList &) override
    {
        announceAndHold("reserved");
        return {};
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s MOVE_FROM MOVE_TO TRASH_ITEM\n", argv[0]);
        return 2;
    }
    const QString from = QString::fromLocal8Bit(argv[1]);
    const QString to = QString::fromLocal8Bit(argv[2]);
    const QString trashItem = QString::fromLocal8Bit(argv[3]);
    NoReplaceMove::setStepHookForTesting(&holdWithPartPartiallyCopied);
    WaitingAdminRunner admin;
    AdminRunner::setInstance(&admin);

    FileRun move;
    FileRun trash;
    move.start(0, QStringLiteral("Organizing files"), 1, [from, to](RunControl &control) -> FileRun::Finish {
        NoReplaceMove::move(from, to, &control.stopFlag());
        return {};
    });
    trash.start(0, QStringLiteral("Moving an item to the Trash"), 1, [trashItem](RunControl &) -> FileRun::Finish {
        AdminRunner::instance().moveToTrash(trashItem, Trash::instance());
        return {};
    });
    return app.exec();
}
