// Times a settings change as the GUI thread pays for it: N setter calls on a settings file of a realistic size
// (the program's own keys, window and page state, and a bookmark list of 20 folders), each of which writes the
// file. A second round changes the file on disk before each change (another copy's or a hand edit), so each
// write has the file's new values to keep.
//
//   quillmere-bench-settingswrite [N] [RUNS]
//
// The file is made in a temporary folder. The last line is "writes=N runs=R write_us=W after_edit_us=E bytes=B"
// (each the median over the runs of the mean time of one change).

#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QStringList benchBookmarks()
{
    QStringList folders;
    for (int i = 0; i < 20; ++i)
        folders << QStringLiteral("/home/someone/Projects/client-%1/assets and exports/2024").arg(i);
    return folders;
}

void writeRealisticFile(const QString &path)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("settings.confirmBeforeDelete"), QStringLiteral("true"));
    settings.setValue(QStringLiteral("settings.showHiddenFilesDefault"), QStringLiteral("false"));
    settings.setValue(QStringLiteral("settings.cleanupRequireReview"), QStringLiteral("true"));
    settings.setValue(QStringLiteral("settings.duplicateMinSize"), QStringLiteral("102400"));
    settings.setValue(QStringLiteral("settings.diskCacheLifetimeMinutes"), QStringLiteral("5"));
    settings.setValue(QStringLiteral("settings.showAdvanced"), QStringLiteral("false"));
    settings.setValue(QStringLiteral("onboarding.completed"), QStringLiteral("true"));
    settings.setValue(QStringLiteral("browser.showHidden"), QStringLiteral("false"));
    settings.setValue(QStringLiteral("browser.bookmarks"),
                      QJsonDocument(QJsonArray::fromStringList(benchBookmarks())).toJson(QJsonDocument::Compact));
    for (int i = 0; i < 20; ++i)
        settings.setValue(QStringLiteral("window/page%1/columns").arg(i), QStringLiteral("name,size,kind,modified"));
    settings.setValue(QStringLiteral("links.website"), QStringLiteral("https://quillmere.app/"));
    settings.setValue(QStringLiteral("handEdit"), QStringLiteral("000000"));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Mean microseconds of one change over count changes; edit, when set, changes the file first each time.
double timeChanges(const QString &path, int count, bool edit)
{
    SettingsStore store(path);
    const QStringList bookmarks = benchBookmarks();
    double editing = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        if (edit) {
            QElapsedTimer editClock;
            editClock.start();
            // The same size each time: only a value of the same length changes.
            QFile file(path);
            if (file.open(QIODevice::ReadWrite)) {
                QByteArray text = file.readAll();
                const qsizetype at = text.indexOf("handEdit=");
                if (at >= 0)
                    text.replace(at + 9, 6, QByteArray::number(i).rightJustified(6, '0'));
                file.seek(0);
                file.write(text);
            }
            file.close();
            editing += editClock.nsecsElapsed();
        }
        switch (i % 3) {
        case 0:
            store.setBool(QStringLiteral("settings.showAdvanced"), i % 2 == 0);
            break;
        case 1:
            store.setInt64(QStringLiteral("settings.duplicateMinSize"), 102400 + i);
            break;
        default:
            store.setStringList(QStringLiteral("browser.bookmarks"), bookmarks.mid(i % 5));
            break;
        }
    }
    return (clock.nsecsElapsed() - editing) / 1e3 / count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 300;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    if (count < 1 || runs < 1) {
        std::fputs("usage: quillmere-bench-settingswrite [N] [RUNS]\n", stderr);
        return 2;
    }
    QTemporaryDir root;
    std::vector<double> plain;
    std::vector<double> edited;
    qint64 bytes = 0;
    for (int run = 0; run < runs; ++run) {
        // A fresh name each time: QSettings serves a file it has read before from memory.
        const QString path = root.filePath(QStringLiteral("plain%1.conf").arg(run));
        writeRealisticFile(path);
        bytes = QFile(path).size();
        plain.push_back(timeChanges(path, count, false));
        const QString editedPath = root.filePath(QStringLiteral("edited%1.conf").arg(run));
        writeRealisticFile(editedPath);
        edited.push_back(timeChanges(editedPath, count, true));
    }
    std::printf("writes=%d runs=%d write_us=%.0f after_edit_us=%.0f bytes=%lld\n", count, runs, median(plain),
                median(edited), static_cast<long long>(bytes));
    return 0;
}
