// Times the File Browser model over one big folder: the listing, each sort order, the filter, and the
// table model's reset, layout change and a screenful of cells. Listing and ordering a large folder run on a worker:
// each step is timed until its rows have come.
// Usage: quillmere-bench-filebrowser [file count, default 100000] [existing folder instead of a generated one]

#include "browser/FileBrowserModel.h"
#include "browser/FileListModel.h"
#include "foundation/FileSystemService.h"
#include "platform/FileName.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QElapsedTimer s_timer;

// Until the listing and its order have come.
void settle(const FileBrowserModel &browser)
{
    while (browser.isListing() || browser.isOrdering())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void report(const char *what)
{
    std::printf("  %-44s %8.1f ms\n", what, s_timer.nsecsElapsed() / 1e6);
    s_timer.restart();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir temporary;
    const QString folder = argc > 2 ? FileName::decode(argv[2], qstrlen(argv[2])) : temporary.path();
    if (argc <= 2) {
        const QByteArray root = FileName::encode(folder);
        for (int i = 0; i < count; ++i) {
            // Mixed case and a folder every hundred entries, so every sort has work to do.
            const QByteArray name = (i % 3 ? "Report-" : "notes-") + QByteArray::number((i * 7919) % count);
            const QByteArray path = root + '/' + name + (i % 100 == 0 ? "" : ".txt");
            if (i % 100 == 0) {
                ::mkdir(path.constData(), 0755);
                continue;
            }
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0) {
                if (::ftruncate(fd, (i * 104729) % 100000) != 0)
                    std::perror("ftruncate");
                ::close(fd);
            }
        }
    }

    for (int round = 0; round < 3; ++round) {
        std::printf("round %d\n", round + 1);
        FileBrowserModel browser;
        FileListModel model(&browser);
        s_timer.start();
        const qsizetype listed = FileSystemService::shared().listDirectory(folder, false).size();
        report("listDirectory alone");
        browser.navigate(folder, true);
        settle(browser);
        report("navigate: list, sort by name, table reset");
        std::printf("  %-44s %8lld of %lld\n", "rows", static_cast<long long>(model.rowCount()),
                    static_cast<long long>(listed));
        s_timer.restart();
        browser.setSortAscending(false);
        settle(browser);
        report("name, descending (layout change)");
        browser.sortByColumn(FileBrowserModel::SortKey::Size);
        settle(browser);
        report("size, descending (layout change)");
        browser.sortByColumn(FileBrowserModel::SortKey::Modified);
        settle(browser);
        report("modified, descending (layout change)");
        browser.sortByColumn(FileBrowserModel::SortKey::Name);
        settle(browser);
        report("name, ascending (layout change)");
        browser.setFilterText(QStringLiteral("NOTES-1"));
        settle(browser);
        report("filter \"NOTES-1\" (reset)");
        std::printf("  %-44s %8d\n", "rows shown", model.rowCount());
        browser.setFilterText(QString());
        settle(browser);
        report("filter cleared (reset)");
        int characters = 0;
        for (int row = 5000; row < 5060 && row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            for (int role :
                 {int(Qt::DisplayRole), int(FileListModel::SizeTextRole), int(FileListModel::ModifiedTextRole)})
                characters += int(index.data(role).toString().size());
        }
        report("60 rows x 3 cells of text");
        const QString last = browser.itemAt(browser.rowCount() - 1).path;
        s_timer.restart();
        const qsizetype row = browser.rowOfPath(last);
        report("rowOfPath (first call builds the index)");
        Q_UNUSED(characters);
        Q_UNUSED(row);
    }
    return 0;
}
