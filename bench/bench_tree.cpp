// quillmere-bench-tree PATH: times one analyzer scan of PATH (scanTree at depth 0 with the depth limit 2,
// folders at the limit measured by the real du). Last line: nodes=N bytes=B seconds=S.

#include "foundation/FileEntry.h"
#include "foundation/FileSystemService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

qint64 countNodes(const FileEntry &entry)
{
    qint64 count = 1;
    if (entry.children) {
        for (const FileEntry &child : *entry.children)
            count += countNodes(child);
    }
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    if (args.size() != 1) {
        QTextStream(stderr) << "usage: quillmere-bench-tree PATH\n";
        return 2;
    }

    FileSystemService &files = FileSystemService::shared();
    files.setScanCancelled(false);
    QElapsedTimer timer;
    timer.start();
    const FileEntry root = files.scanTree(args.first(), 0, 2);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    out << "nodes=" << countNodes(root) << " bytes=" << root.size << " seconds=" << QString::number(seconds, 'f', 3)
        << '\n';
    return 0;
}
