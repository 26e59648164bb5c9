#include "ResultBanner.h"

#include "apps/AppManagerController.h"
#include "apps/AppManagerWidgets.h"
#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ResultBanner::ResultBanner(AppManagerController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("resultBanner"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    m_mark = new QLabel(this);
    m_mark->setFixedSize(16, 16);
    layout->addWidget(m_mark);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = Labels::text(QString(), Theme::font(13, QFont::DemiBold), Theme::textPrimary(), this);
    m_detail = Labels::text(QString(), Theme::font(11), Theme::textMuted(), this);
    m_title->setWordWrap(true);
    m_detail->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    layout->addLayout(texts, 1);
    m_retry = AppManagerWidgets::pill(UninstallResult::retryText(), QStringLiteral("lock.shield"), 10, Qt::white,
                                      Theme::purple(), this, UninstallResult::retryHelpText());
    m_retry->setToolTip(UninstallResult::retryHelpText());
    m_retry->setCornerRadius(5);
    connect(m_retry, &QAbstractButton::clicked, &controller, &AppManagerController::retryFromResult);
    QColor tint = Theme::blue();
    tint.setAlphaF(0.12);
    m_reveal = AppManagerWidgets::pill(UninstallResult::revealText(), QStringLiteral("magnifyingglass"), 10,
                                       Theme::blue(), tint, this);
    m_reveal->setToolTip(UninstallResult::revealHelpText());
    m_reveal->setCornerRadius(5);
    connect(m_reveal, &QAbstractButton::clicked, &controller, &AppManagerController::revealFailedPath);
    m_dismiss = AppManagerWidgets::pill(QString(), QStringLiteral("xmark"), 11, Theme::textFaint(), Qt::transparent,
                                        this, QStringLiteral("Dismiss"));
    connect(m_dismiss, &QAbstractButton::clicked, &controller, &AppManagerController::clearUninstallResult);
    layout->addWidget(m_retry);
    layout->addWidget(m_reveal);
    layout->addWidget(m_dismiss);
    refresh();
}

QString ResultBanner::titleText() const
{
    return m_title->text();
}

QString ResultBanner::detailText() const
{
    return m_detail->text();
}

void ResultBanner::refresh()
{
    const std::optional<UninstallResult> result = m_controller.uninstallResult();
    if (!result) {
        hide();
        return;
    }
    m_success = result->success;
    const QColor accent = m_success ? Theme::green() : Theme::red();
    m_mark->setPixmap(SymbolIcon::pixmap(m_success ? QStringLiteral("checkmark.circle.fill")
                                                   : QStringLiteral("xmark.circle.fill"),
                                         accent, 16, devicePixelRatioF()));
    m_title->setText(result->title());
    m_detail->setText(result->detail());
    QPalette palette = m_detail->palette();
    palette.setColor(QPalette::WindowText, m_success ? Theme::textMuted() : Theme::red());
    m_detail->setPalette(palette);
    m_retry->setVisible(result->offersRetry());
    m_reveal->setVisible(result->offersReveal());
    m_retry->setEnabled(!m_controller.isBusy());
    setAccessibleName(result->title());
    setAccessibleDescription(result->detail());
    show();
    raise();
    update();
}

void ResultBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = m_success ? Theme::green() : Theme::red();
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::surface());
    painter.drawRoundedRect(box, 10, 10);
    QColor wash = accent;
    wash.setAlphaF(0.18);
    painter.setBrush(wash);
    painter.drawRoundedRect(box, 10, 10);
    painter.setPen(QPen(accent, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 10, 10);
}

#include "moc_ResultBanner.cpp"
