// Times the treemap: the layout of 100,000 blocks (fixed seed), a full repaint of a window-filling
// TreemapView in its card with 13 and with 1,000 blocks (layout included), and one pointer move over
// the 1,000 tiles (hover highlight painted). Medians, offscreen, at 1280 x 800.
// Usage: quillmere-bench-treemap [runs, default 21]
// Last line: layout_ms=L repaint13_ms=A repaint1000_ms=B hover_ms=H

#include "dashboard/TreemapLayout.h"
#include "dashboard/TreemapView.h"
#include "foundation/CardStyle.h"
#include "foundation/Theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <random>
#include <time.h>
#include <vector>

namespace {

// Milliseconds of this thread's own CPU time: what the layout costs however busy the machine is.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QList<StorageCategory> blocks(int count, std::mt19937_64 &random)
{
    std::uniform_int_distribution<qint64> size(1, 1'000'000'000);
    QList<StorageCategory> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append({QUuid(), QStringLiteral("block %1").arg(i), size(random),
                     Theme::chartColor(i).name().mid(1), QStringLiteral("folder.fill"), {}});
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    std::mt19937_64 random(20261214);

    const QList<TreemapEntry> entries = TreemapLayout::entries(blocks(100'000, random));
    std::vector<double> layout;
    std::vector<double> layoutCpu;
    qsizetype tiles = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        const double cpu = threadCpuMs();
        timer.start();
        tiles = TreemapLayout::computeLayout(QRectF(0, 0, 1280, 800), entries).size();
        layout.push_back(timer.nsecsElapsed() / 1e6);
        layoutCpu.push_back(threadCpuMs() - cpu);
    }
    std::printf("  %-40s %8.2f ms (%lld tiles; fastest %.2f ms; CPU %.2f ms)\n", "layout of 100,000 blocks",
                median(layout), static_cast<long long>(tiles), *std::min_element(layout.begin(), layout.end()),
                median(layoutCpu));

    QWidget window;
    window.resize(1280, 800);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Theme::background());
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QWidget(&window);
    card->setAutoFillBackground(true);
    QPalette cardPalette = card->palette();
    cardPalette.setColor(QPalette::Window, Theme::surface());
    card->setPalette(cardPalette);
    CardStyle::apply(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    auto *treemap = new TreemapView(card);
    treemap->setCornerRadius(8);
    column->addWidget(treemap);
    outer->addWidget(card);
    window.show();
    QApplication::processEvents();

    double repaint[2] = {};
    const int counts[2] = {13, 1000};
    for (int which = 0; which < 2; ++which) {
        const QList<StorageCategory> set = blocks(counts[which], random);
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            treemap->setCategories(set); // drops the layout: it is made again for this paint
            window.repaint();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        repaint[which] = median(times);
        std::printf("  %-40s %8.2f ms (%lld tiles)\n",
                    which == 0 ? "repaint with 13 blocks" : "repaint with 1,000 blocks", repaint[which],
                    static_cast<long long>(treemap->items().size()));
    }

    // The pointer crosses the 1,000 tiles; each move paints the tiles it leaves and enters, as the event loop would.
    std::vector<double> hover;
    const QList<TreemapItem> items = treemap->items();
    for (qsizetype i = 0; i < items.size(); i += std::max<qsizetype>(1, items.size() / 200)) {
        const QPointF at = items.at(i).rect.center();
        QElapsedTimer timer;
        timer.start();
        QMouseEvent move(QEvent::MouseMove, at, treemap->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(treemap, &move);
        QApplication::processEvents(); // paints the two tiles' queued updates
        hover.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("  %-40s %8.2f ms (%zu moves)\n", "pointer move over 1,000 tiles", median(hover), hover.size());

    std::printf("layout_ms=%.2f repaint13_ms=%.2f repaint1000_ms=%.2f hover_ms=%.2f\n", median(layout), repaint[0],
                repaint[1], median(hover));
    return 0;
}
