// The yardstick of the start-up benchmark: the least a Qt 6 Widgets program does to show a window (1280 × 800, a
// label in it), built with the program's Qt and flags. Like the program, it writes the monotonic clock to
// $QUILLMERE_FIRST_FRAME_FILE right after its first paint has been handed to the display.

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <time.h>

namespace {

void noteFirstFrame()
{
    const QByteArray file = qgetenv("QUILLMERE_FIRST_FRAME_FILE");
    if (file.isEmpty())
        return;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (std::FILE *out = std::fopen(file.constData(), "w")) {
        std::fprintf(out, "%lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
        std::fclose(out);
    }
}

// The label's first paint, then the queued call that runs once the frame is on its way.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, this, &noteFirstFrame);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(QStringLiteral("A minimal Qt 6 window"), &window);
    layout->addWidget(label);
    FirstPaint firstPaint;
    label->installEventFilter(&firstPaint);
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
