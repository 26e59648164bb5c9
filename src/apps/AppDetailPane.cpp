/*
 * Builds the App Manager's detail pane for one app, top to bottom. It shows a header with icon,
 * name, version, bundle ID and last use, then a size breakdown card. Associated files come next
 * when there are any, then a location card, then the uninstall button with its caption. Everything
 * is taken from the app value at construction. The handlers copy the app's id and path and hold
 * the service and controller by reference, so those two must outlive the pane.
 */
#include "AppDetailPane.h"

#include "apps/AppFileGroups.h"
#include "apps/AppManagerController.h"
#include "apps/AppManagerWidgets.h"
#include "foundation/DisplayName.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "platform/FileViewer.h"
#include "platform/PlatformText.h"
#include "platform/SymbolIcon.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// With an image, it is drawn clipped to a rounded square whose radius is 14/64 of the width (14 at
// 64 px). Without one, a translucent blue-to-purple disc carries the app symbol at 26/64 of the
// width.
class IconView : public QWidget
{
public:
    IconView(const QImage &image, int side, QWidget *parent)
        : QWidget(parent)
        , m_image(image)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF frame = rect();
        if (!m_image.isNull()) {
            QPainterPath shape;
            shape.addRoundedRect(frame, width() * 14.0 / 64, width() * 14.0 / 64);
            painter.setClipPath(shape);
            painter.drawImage(frame, m_image);
            return;
        }
        QLinearGradient gradient(frame.topLeft(), frame.bottomRight());
        QColor from = Theme::blue();
        from.setAlphaF(0.3);
        QColor to = Theme::purple();
        to.setAlphaF(0.3);
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(frame);
        // Integer arithmetic: a 64-pixel view gives a 26-pixel symbol, 32 gives 13.
        const int symbol = width() * 26 / 64;
        painter.drawPixmap(QPointF((width() - symbol) / 2.0, (height() - symbol) / 2.0),
                           SymbolIcon::pixmap(QStringLiteral("app.fill"), Theme::textPrimary(), symbol,
                                              devicePixelRatioF()));
    }

private:
    QImage m_image;
};

// Returns its argument, so it can wrap a Labels::text call in place.
QLabel *centred(QLabel *label)
{
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

QWidget *AppDetailPane::appIcon(const RealInstalledApp &app, int side, QWidget *parent)
{
    auto *icon = new IconView(app.icon, side, parent);
    // The object name tells a placeholder from a real icon to code that finds the child by name.
    icon->setObjectName(app.icon.isNull() ? QStringLiteral("iconPlaceholder") : QStringLiteral("icon"));
    return icon;
}

AppDetailPane::AppDetailPane(const RealInstalledApp &app, AppManagerController &controller, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appDetailPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    AppService &service = controller.service();
    // Copied so the lambdas below never refer to app itself.
    const QUuid appId = app.id;

    auto *header = new QVBoxLayout;
    header->setSpacing(12);
    header->addWidget(appIcon(app, 64, this), 0, Qt::AlignHCenter);
    QLabel *name = centred(Labels::text(DisplayName::of(app.name), Theme::font(18, QFont::Bold), Theme::textPrimary(), this));
    name->setWordWrap(true);
    header->addWidget(name);
    QFont mono = Theme::monoFont11();
    QLabel *meta = centred(Labels::text(QStringLiteral("v%1  \u00b7  %2").arg(DisplayName::of(app.version), DisplayName::of(app.bundleID)), mono,
                                        Theme::textFaint(), this));
    meta->setWordWrap(true);
    header->addWidget(meta);
    PillButton *lastUsed = AppManagerWidgets::pill(QStringLiteral("Last used: ") + service.relativeDateText(app),
                                                   QStringLiteral("clock"), 10, Theme::textMuted(), Theme::raised(),
                                                   this);
    lastUsed->setCornerRadius(12);
    lastUsed->setFocusPolicy(Qt::NoFocus);
    // A pill used as a label: it takes no focus and clicks pass through it.
    lastUsed->setAttribute(Qt::WA_TransparentForMouseEvents);
    lastUsed->setObjectName(QStringLiteral("lastUsed"));
    header->addWidget(lastUsed, 0, Qt::AlignHCenter);
    layout->addLayout(header);

    QVBoxLayout *sizes = nullptr;
    QFrame *sizeCard = AppManagerWidgets::card(this, 16, 12, &sizes);
    sizes->addWidget(AppManagerWidgets::sectionTitle(QStringLiteral("SIZE BREAKDOWN"), sizeCard));
    const qint64 total = app.totalSize();
    // At least 1, so an app whose sizes total 0 gives each row 0/1 rather than 0/0.
    const qint64 denominator = qMax<qint64>(1, total);
    struct Part {
        QString label;
        QString symbol;
        QColor color;
        qint64 bytes;
    };
    const QList<Part> parts{{QStringLiteral("Application"), QStringLiteral("app.fill"), Theme::blue(), app.size},
                            {QStringLiteral("Caches"), QStringLiteral("archivebox.fill"), Theme::orange(), app.cacheSize},
                            {QStringLiteral("Preferences"), QStringLiteral("gearshape.fill"), Theme::textMuted(),
                             app.preferencesSize},
                            {QStringLiteral("Support Files"), QStringLiteral("doc.fill"), Theme::purple(), app.supportSize},
                            {QStringLiteral("Containers"), QStringLiteral("shippingbox.fill"), Theme::green(),
                             app.containerSize}};
    for (const Part &part : parts)
        sizes->addWidget(AppManagerWidgets::sizeRow(part.symbol, part.color, part.label, part.bytes, denominator, sizeCard));
    sizes->addWidget(AppManagerWidgets::divider(sizeCard));
    sizes->addWidget(AppManagerWidgets::totalRow(total, Theme::textPrimary(), sizeCard));
    layout->addWidget(sizeCard);

    // The file list only reports toggles by id; the service holds and changes the ticked state.
    if (!app.associatedFiles.isEmpty()) {
        layout->addWidget(AppManagerWidgets::appDataUnreadableLine(service, app.associatedFiles, this));
        auto *files = new AppFileGroups(app.associatedFiles, this);
        connect(files, &AppFileGroups::fileToggled, this,
                [&service, appId](const QUuid &fileId) { service.toggleAssociatedFile(appId, fileId); });
        connect(files, &AppFileGroups::categoryToggled, this,
                [&service, appId](const QString &category) { service.toggleAssociatedCategory(appId, category); });
        connect(files, &AppFileGroups::revealRequested, this,
                [](const QString &path) { FileViewer::instance().revealAndSelect({path}); });
        layout->addWidget(files);
    }

    QVBoxLayout *location = nullptr;
    QFrame *locationCard = AppManagerWidgets::card(this, 16, 6, &location);
    location->addWidget(AppManagerWidgets::sectionTitle(QStringLiteral("LOCATION"), locationCard));
    QLabel *path = Labels::text(DisplayName::of(app.path), Theme::monoFont11(), Theme::textMuted(), locationCard);
    path->setWordWrap(true);
    // Two lines at most; the Ignored width policy keeps a long path from widening the pane.
    path->setMaximumHeight(QFontMetrics(Theme::monoFont11()).lineSpacing() * 2 + 2);
    path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    location->addWidget(path);
    // An app of a further installation is known to Flatpak by that installation's name, not by its folder.
    if (app.isFlatpak() && !app.installationName.isEmpty()) {
        QLabel *installation = Labels::text(AppManagerController::installationText(app), Theme::font(11),
                                            Theme::textSecondary(), locationCard);
        installation->setObjectName(QStringLiteral("flatpakInstallation"));
        installation->setWordWrap(true);
        installation->setTextInteractionFlags(Qt::TextSelectableByMouse);
        location->addWidget(installation);
    }
    PillButton *reveal =
        AppManagerWidgets::pill(QStringLiteral("Show in ") + PlatformText::fileManagerName(), QStringLiteral("folder"),
                                10, Theme::blue(), Qt::transparent, locationCard);
    // Copied so the lambda holds its own path.
    const QString bundlePath = app.path;
    connect(reveal, &QAbstractButton::clicked, this, [bundlePath] { FileViewer::instance().revealAndSelect({bundlePath}); });
    location->addWidget(reveal, 0, Qt::AlignLeft);
    layout->addWidget(locationCard);

    PillButton *uninstall = AppManagerWidgets::pill(QStringLiteral("Uninstall ") + DisplayName::of(app.name),
                                                    QStringLiteral("trash.fill"), 13, Qt::white, Theme::red(), this);
    uninstall->setFont(Theme::font(13, QFont::DemiBold));
    uninstall->setPadding(QMargins(10, 10, 10, 10));
    uninstall->setCornerRadius(8);
    uninstall->setObjectName(QStringLiteral("uninstallApp"));
    // An "&" in the app's name makes no Alt shortcut: Alt and a letter open the menus.
    uninstall->setShortcut(QKeySequence());
    uninstall->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The whole name, on as many lines as the pane's width needs.
    uninstall->setWordWrap(true);
    // The busy state is read once, here, so a later change shows only in a newly built pane.
    uninstall->setEnabled(!controller.isBusy());
    // A click from a pane whose app is no longer selected opens nothing.
    connect(uninstall, &QAbstractButton::clicked, &controller, [&controller, appId] {
        if (controller.selectedApp() && controller.selectedApp()->id == appId)
            controller.openUninstallSheet();
    });
    layout->addWidget(uninstall);
    QLabel *caption = centred(Labels::text(AppManagerController::uninstallCaption(app), Theme::font(10),
                                           Theme::textFaint(), this));
    caption->setWordWrap(true);
    layout->addWidget(caption);
    // The stretch keeps the sections packed at the top when the pane is taller than they are.
    layout->addStretch(1);
}

#include "moc_AppDetailPane.cpp"
