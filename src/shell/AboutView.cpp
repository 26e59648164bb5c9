#include "AboutView.h"

#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "platform/PlatformText.h"
#include "platform/UrlOpener.h"
#include "shell/AboutButton.h"
#include "shell/BundleInfo.h"
#include "shell/FeedbackMail.h"
#include "shell/ProgramLinks.h"
#include "shell/SheetStyle.h"
#include "shell/TesselMark.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QUrl>
#include <QVBoxLayout>

AboutView::AboutView(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("About Quillmere"));
    setFixedSize(WindowSize);
    setAttribute(Qt::WA_StyledBackground, false);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *brand = new QVBoxLayout;
    brand->setContentsMargins(0, 36, 0, 0);
    brand->setSpacing(18);
    auto *mark = new TesselMark(this);
    mark->setFixedSize(88, 88);
    auto *shadow = new QGraphicsDropShadowEffect(mark);
    shadow->setColor(SheetStyle::withAlpha(Theme::purple(), 0.35));
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    // The shadow is parented to the mark, tinted purple and dropped 6 pixels below the 88-pixel
    // logo.
    mark->setGraphicsEffect(shadow);
    brand->addWidget(mark, 0, Qt::AlignHCenter);

    QFont nameFont = Theme::font(32, QFont::ExtraBold);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    auto *name = new QLabel(QStringLiteral("Quillmere"), this);
    name->setObjectName(QStringLiteral("productName"));
    name->setFont(nameFont);
    const QFontMetrics nameMetrics(nameFont);
    // The label is fixed to the word's own width plus 4, so the gradient below, laid from 0 to
    // that width, runs from blue at the first letter to purple at the last.
    name->setFixedSize(nameMetrics.horizontalAdvance(name->text()) + 4, nameMetrics.height());
    QLinearGradient gradient(0, 0, name->width(), 0);
    gradient.setColorAt(0, Theme::blue());
    gradient.setColorAt(1, Theme::purple());
    QPalette namePalette = name->palette();
    namePalette.setBrush(QPalette::WindowText, QBrush(gradient));
    name->setPalette(namePalette);
    brand->addWidget(name, 0, Qt::AlignHCenter);

    QLabel *tagline = SheetStyle::label(
        QStringLiteral("Clean up your %1 without the anxiety.").arg(PlatformText::computerWord()),
        Theme::font(13), Theme::textMuted(), this);
    tagline->setObjectName(QStringLiteral("tagline"));
    brand->addWidget(tagline, 0, Qt::AlignHCenter);
    root->addLayout(brand);

    root->addSpacing(24);
    // This stretch and the one after the version block take equal shares of spare height, keeping
    // the version block midway between brand and tiles.
    root->addStretch(1);

    auto *versionBlock = new QVBoxLayout;
    versionBlock->setSpacing(8);
    auto *versionRow = new QHBoxLayout;
    versionRow->setSpacing(8);
    versionRow->addStretch(1);
    m_version = SheetStyle::label({}, Theme::font(12, QFont::DemiBold), Theme::textSecondary(), this);
    m_version->setObjectName(QStringLiteral("version"));
    versionRow->addWidget(m_version);
    versionRow->addWidget(SheetStyle::label(QStringLiteral("\u00b7"), Theme::font(13), Theme::textFaint(), this));
    QFont buildFont = Theme::monoFont11();
    buildFont.setPixelSize(12);
    buildFont.setWeight(QFont::Medium);
    m_build = SheetStyle::label({}, buildFont, Theme::textMuted(), this);
    m_build->setObjectName(QStringLiteral("build"));
    versionRow->addWidget(m_build);
    versionRow->addStretch(1);
    versionBlock->addLayout(versionRow);
    m_copyright = SheetStyle::wrappingLabel({}, Theme::font(11), Theme::textFaint(), this);
    m_copyright->setObjectName(QStringLiteral("copyright"));
    m_copyright->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The 24-pixel side margins match those of the tile row.
    m_copyright->setContentsMargins(24, 0, 24, 0);
    versionBlock->addWidget(m_copyright);
    root->addLayout(versionBlock);

    root->addSpacing(20);
    root->addStretch(1);

    auto *tiles = new QHBoxLayout;
    tiles->setContentsMargins(24, 0, 24, 20);
    tiles->setSpacing(10);
    auto *website = new AboutButton(QStringLiteral("globe"), QStringLiteral("Website"), this);
    auto *feedback = new AboutButton(QStringLiteral("envelope"), QStringLiteral("Feedback"), this);
    auto *bug = new AboutButton(QStringLiteral("ant"), QStringLiteral("Report Bug"), this);
    connect(website, &AboutButton::clicked, this, [] { openLink(ProgramLinks::websiteURL()); });
    connect(feedback, &AboutButton::clicked, this, [] { FeedbackMail::requestFeature(); });
    connect(bug, &AboutButton::clicked, this, [] { FeedbackMail::reportBug(); });
    // Equal stretch gives the three tiles the same width.
    for (AboutButton *tile : {website, feedback, bug})
        tiles->addWidget(tile, 1);
    root->addLayout(tiles);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, 0, 20);
    footer->setSpacing(14);
    footer->addStretch(1);
    // Both footer pills share one look through footerLink; only their address differs.
    PillButton *privacy = footerLink(QStringLiteral("Privacy"), this);
    connect(privacy, &PillButton::clicked, this, [] { openLink(ProgramLinks::privacyURL()); });
    footer->addWidget(privacy);
    footer->addWidget(SheetStyle::label(QStringLiteral("\u00b7"), Theme::font(10), Theme::textFaint(), this));
    PillButton *terms = footerLink(QStringLiteral("Terms"), this);
    connect(terms, &PillButton::clicked, this, [] { openLink(ProgramLinks::termsURL()); });
    footer->addWidget(terms);
    footer->addStretch(1);
    root->addLayout(footer);

    SheetStyle::addCloseKeys(this);
    readBundleInfo();
}

QString AboutView::versionString(const QVariantMap &info)
{
    return BundleInfo::text(info, BundleInfo::VersionKey).value_or(QStringLiteral("1.0"));
}

QString AboutView::buildString(const QVariantMap &info)
{
    return BundleInfo::text(info, BundleInfo::BuildKey).value_or(QStringLiteral("1"));
}

QString AboutView::copyrightString(const QVariantMap &info)
{
    return BundleInfo::text(info, BundleInfo::CopyrightKey).value_or(builtInCopyright());
}

QString AboutView::builtInCopyright()
{
    return QStringLiteral("Copyright \u00a9 2026 The Quillmere developers.");
}

void AboutView::openLink(const QString &address)
{
    // StrictMode parsing rejects malformed text, and the checks then refuse relative references
    // and any URL without a host, so a bare word opens nothing.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return;
    UrlOpener::instance().open(url);
}

void AboutView::readBundleInfo()
{
    const QVariantMap info = BundleInfo::infoDictionary();
    // The prefixes are added here, so versionString and buildString return bare values: a missing
    // version shows as "Version 1.0".
    m_version->setText(QStringLiteral("Version ") + versionString(info));
    m_build->setText(QStringLiteral("Build ") + buildString(info));
    m_copyright->setText(copyrightString(info));
}

PillButton *AboutView::footerLink(const QString &text, QWidget *parent)
{
    auto *link = new PillButton(text, parent);
    // Object names such as link:Privacy tell the footer links apart.
    link->setObjectName(QStringLiteral("link:") + text);
    link->setFont(Theme::font(10));
    link->setForeground(Theme::textMuted());
    link->setHoverColors(Theme::blue());
    link->setUnderlineOnHover(true);
    return link;
}

void AboutView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
    const QPointF topCentre(width() / 2.0, 0);
    constexpr qreal StartRadius = 20;
    constexpr qreal EndRadius = 280;
    QRadialGradient glow(topCentre, EndRadius);
    glow.setColorAt(0, SheetStyle::withAlpha(Theme::purple(), 0.12));
    // Repeating the same 12% purple at offset 20/280, about 0.07, keeps a flat core 20 pixels
    // around the top centre before the glow fades to nothing at 280 pixels.
    glow.setColorAt(StartRadius / EndRadius, SheetStyle::withAlpha(Theme::purple(), 0.12));
    glow.setColorAt(1, SheetStyle::withAlpha(Theme::purple(), 0));
    // The glow is laid over the solid fill, so outside its radius only the background shows.
    painter.fillRect(rect(), glow);
}

void AboutView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing the dialog again refreshes the labels, after the base class has handled the event.
    readBundleInfo();
}

#include "moc_AboutView.cpp"
