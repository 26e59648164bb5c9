#include "QuillmereApp.h"

#include "foundation/DefaultSettings.h"
#include "foundation/FDAService.h"
#include "platform/SettingsStore.h"
#include "shell/MainWindow.h"
#include "shell/QuillmereAppDelegate.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace {

void applyDarkPalette(QApplication &app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    const QColor background(0x0d, 0x11, 0x17);
    const QColor card(0x16, 0x1b, 0x22);
    const QColor text(0xe6, 0xed, 0xf3);
    const QColor muted(0x8b, 0x94, 0x9e);
    const QColor accent(0x58, 0xa6, 0xff);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, card);
    palette.setColor(QPalette::AlternateBase, background);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, card);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, card);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, background);
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::Disabled, QPalette::Text, muted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    app.setPalette(palette);
}

} // namespace

QuillmereApp::QuillmereApp(QApplication &app)
{
    app.setApplicationName(QStringLiteral("Quillmere"));
    app.setOrganizationName(QStringLiteral("Quillmere"));
    app.setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));
    app.setDesktopFileName(QStringLiteral("com.quillmere.app"));
    applyDarkPalette(app);
    m_delegate = new QuillmereAppDelegate(this);
    m_delegate->applicationWillFinishLaunching();
    DefaultSettings::registerDefaults(SettingsStore::instance());
    FDAService::shared().setQuitHandler([this] { m_delegate->requestTermination(); });
    m_mainWindow = std::make_unique<MainWindow>();
    connect(m_mainWindow.get(), &MainWindow::terminationRequested, m_delegate,
            &QuillmereAppDelegate::requestTermination);
}

QuillmereApp::~QuillmereApp() = default;

int QuillmereApp::exec(int argc, char **argv)
{
    QApplication app(argc, argv);
    QuillmereApp quillmere(app);
    quillmere.mainWindow()->show();
    return app.exec();
}
