// Times the Bulk Rename engine on one folder: the preview (pairs, count,
// no-effect set) after each of 50 one-character edits of a six-rule chain,
// then, with --prefix, one run of an Add Prefix rule until its completion
// (relisting included). Usage: quillmere-bench-rename [--prefix TEXT] FOLDER

#include "ProcessStatus.h"
#include "rename/BulkRenameModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString prefix;
    QString folder;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QStringLiteral("--prefix") && i + 1 < arguments.size())
            prefix = arguments.at(++i);
        else
            folder = arguments.at(i);
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: quillmere-bench-rename [--prefix TEXT] FOLDER\n");
        return 2;
    }

    using Type = RenameRule::RuleType;
    BulkRenameModel model;
    model.setSourceFolder(folder);
    // Listed on a worker: the edits start once the names have come.
    while (model.isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qsizetype entries = model.sourceFiles().size();

    // Six rules, each of a kind that touches every name.
    RenameRule find = model.rules().constFirst();
    find.replace = QStringLiteral("_");
    model.setRule(find);
    RenameRule prefixRule = *model.rule(model.addRule(Type::AddPrefix));
    prefixRule.prefix = QStringLiteral("p-");
    model.setRule(prefixRule);
    RenameRule suffix = *model.rule(model.addRule(Type::AddSuffix));
    suffix.suffix = QStringLiteral("-s");
    model.setRule(suffix);
    model.addRule(Type::Sequential);
    RenameRule second = *model.rule(model.addRule(Type::FindReplace));
    second.find = QStringLiteral("é");
    second.replace = QStringLiteral("e");
    model.setRule(second);
    RenameRule extension = *model.rule(model.addRule(Type::ChangeExtension));
    extension.newExt = QStringLiteral("txt");
    model.setRule(extension);

    std::vector<double> times;
    const QString typed = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    for (int edit = 0; edit < 50; ++edit) {
        // Typing then erasing, so the find text stays short and keeps matching.
        if (edit % 4 == 3)
            find.find.chop(1);
        else
            find.find += typed.at(edit % typed.size());
        QElapsedTimer timer;
        timer.start();
        model.setRule(find);
        const qsizetype pairs = model.previewPairs().size();
        const qsizetype changed = model.changedCount();
        const qsizetype noEffect = model.noEffectRuleIDs().size();
        times.push_back(timer.nsecsElapsed() / 1e6);
        Q_UNUSED(pairs);
        Q_UNUSED(changed);
        Q_UNUSED(noEffect);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.at(sorted.size() / 2);
    const double maximum = sorted.back();

    qsizetype renamed = 0, errors = 0;
    double runSeconds = 0;
    if (!prefix.isEmpty()) {
        while (!model.rules().isEmpty())
            model.removeRule(model.rules().constFirst().id);
        RenameRule add = *model.rule(model.addRule(Type::AddPrefix));
        add.prefix = prefix;
        model.setRule(add);
        // A preview of many names is made on a worker: the run renames what it says once it has come.
        model.previewPairs();
        while (model.isPreviewing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qsizetype attempted = model.changedCount();
        QEventLoop loop;
        QObject::connect(&model, &BulkRenameModel::runStateChanged, &loop, [&] {
            if (!model.isRenaming())
                loop.quit();
        });
        QElapsedTimer timer;
        timer.start();
        if (model.performRename())
            loop.exec();
        runSeconds = timer.nsecsElapsed() / 1e9;
        renamed = model.lastRenamePairs().size();
        errors = attempted - renamed;
    }

    std::printf("entries=%lld preview_ms_median=%.2f preview_ms_max=%.2f "
                "renamed=%lld errors=%lld "
                "run_seconds=%.3f peak_mb=%.1f\n",
                static_cast<long long>(entries), median, maximum, static_cast<long long>(renamed),
                static_cast<long long>(errors), runSeconds, double(processStatusKib("VmHWM")) / 1024.0);
    return 0;
}
