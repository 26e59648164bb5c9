// Times the Bulk Rename page offscreen on one folder: choosing it (to the first painted rows), typing
// 20 characters into a Find input of a four-rule chain, scrolling top to bottom a screen at a time,
// then renaming every entry (GUI stalls while the run works, and its completion).
// Usage: quillmere-bench-renamepage FOLDER   (the folder's entries are renamed: use a copy)

#include "FixedFolderPicker.h"
#include "platform/FolderPicker.h"
#include "rename/BulkRenameModel.h"
#include "rename/BulkRenameView.h"
#include "rename/RenamePreviewList.h"
#include "rename/RenameRuleCard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Lets queued work (layouts, updates) run, then paints the list now.
void settleAndPaint(RenamePreviewList *list)
{
    QCoreApplication::processEvents();
    list->viewport()->repaint();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: quillmere-bench-renamepage FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    FixedFolderPicker picker(folder);
    FolderPicker::setInstance(&picker);

    BulkRenameView view;
    view.resize(1280, 800);
    view.show();
    QCoreApplication::processEvents();
    BulkRenameModel *model = view.model();
    for (RenameRule::RuleType type :
         {RenameRule::RuleType::AddPrefix, RenameRule::RuleType::AddSuffix, RenameRule::RuleType::Sequential}) {
        RenameRule rule = *model->rule(model->addRule(type));
        rule.prefix = QStringLiteral("p-");
        rule.suffix = QStringLiteral("-s");
        model->setRule(rule);
    }
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    view.chooseFolder();
    settleAndPaint(view.previewList());
    const double openMs = msSince(timer);
    const qsizetype entries = model->sourceFiles().size();

    QLineEdit *find = nullptr;
    for (QLineEdit *edit : view.cards().constFirst()->findChildren<QLineEdit *>()) {
        if (edit->placeholderText() == QStringLiteral("Find..."))
            find = edit;
    }
    find->setFocus();
    double keystrokeMax = 0;
    const QString typed = QStringLiteral("e-abcdefghijklmnopqr");
    for (const QChar c : typed) {
        timer.restart();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(find, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(find, &release);
        settleAndPaint(view.previewList());
        keystrokeMax = std::max(keystrokeMax, msSince(timer));
    }
    find->clear();
    settleAndPaint(view.previewList());

    QScrollBar *bar = view.previewList()->verticalScrollBar();
    double scrollMax = 0;
    std::vector<double> scrolls;
    bar->setValue(0);
    while (bar->value() < bar->maximum()) {
        timer.restart();
        bar->setValue(bar->value() + bar->pageStep());
        settleAndPaint(view.previewList());
        scrollMax = std::max(scrollMax, msSince(timer));
        scrolls.push_back(msSince(timer));
    }

    // The run: a timer ticking every 5 ms shows how long the GUI thread was kept away.
    while (!model->rules().isEmpty())
        model->removeRule(model->rules().constFirst().id);
    RenameRule prefix = *model->rule(model->addRule(RenameRule::RuleType::AddPrefix));
    prefix.prefix = QStringLiteral("new_");
    model->setRule(prefix);
    settleAndPaint(view.previewList());
    double stallMax = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, &app, [&] {
        stallMax = std::max(stallMax, msSince(sinceTick) - 5);
        sinceTick.restart();
    });
    QElapsedTimer completion;
    QEventLoop loop;
    QObject::connect(model, &BulkRenameModel::runStateChanged, &loop, [&] {
        if (!model->isRenaming() && !completion.isValid()) {
            completion.start();
            ticker.stop();
            // The completion's relisting runs after this signal; end once it and the redraw are done.
            QTimer::singleShot(0, &loop, [&] {
                view.previewList()->viewport()->repaint();
                loop.quit();
            });
        }
    });
    sinceTick.start();
    ticker.start();
    model->performRename();
    loop.exec();
    const double completionMs = msSince(completion);

    // Medians first, on their own line: the maxima of a loaded machine say little alone.
    std::sort(scrolls.begin(), scrolls.end());
    std::printf("scroll_ms_median=%.1f\n", scrolls.empty() ? 0.0 : scrolls.at(scrolls.size() / 2));
    std::printf("entries=%lld open_ms=%.1f keystroke_ms_max=%.1f scroll_ms_max=%.1f run_stall_ms_max=%.1f "
                "completion_ms=%.1f\n",
                static_cast<long long>(entries), openMs, keystrokeMax, scrollMax, std::max(0.0, stallMax),
                completionMs);
    FolderPicker::setInstance(nullptr);
    return 0;
}
