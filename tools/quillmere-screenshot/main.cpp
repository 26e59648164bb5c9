// Developer tool: quillmere-screenshot PAGE FILE [--wait-ms N]
// Builds the program's main window, shows PAGE, waits for background work and saves the window as a PNG.

#include "shell/MainWindow.h"
#include "shell/QuillmereApp.h"

#include <QApplication>
#include <QPixmap>
#include <QTextStream>
#include <QTimer>

namespace {

int usage(const QString &message)
{
    QTextStream err(stderr);
    if (!message.isEmpty())
        err << "quillmere-screenshot: " << message << '\n';
    err << "usage: quillmere-screenshot PAGE FILE [--wait-ms N]\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    int waitMs = 500;
    const int waitAt = int(args.indexOf(QStringLiteral("--wait-ms")));
    if (waitAt >= 0) {
        bool ok = false;
        waitMs = args.value(waitAt + 1).toInt(&ok);
        if (!ok || waitMs < 0)
            return usage(QStringLiteral("--wait-ms needs a number of milliseconds"));
        args.remove(waitAt, 2);
    }
    if (args.size() != 2)
        return usage({});
    const QString key = args.at(0);
    const QString file = args.at(1);

    QuillmereApp quillmere(app);
    MainWindow *window = quillmere.mainWindow();
    if (!window->selectPageByKey(key))
        return usage(QStringLiteral("unknown page \"%1\"").arg(key));
    window->show();

    int status = 0;
    QTimer::singleShot(waitMs, &app, [&] {
        const QPixmap shot = window->grab();
        if (shot.isNull() || !shot.save(file, "PNG")) {
            QTextStream(stderr) << "quillmere-screenshot: could not write " << file << '\n';
            status = 1;
        }
        app.quit();
    });
    app.exec();
    return status;
}
