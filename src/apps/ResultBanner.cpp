#include "ResultBanner.h"

#include "apps/AppManagerController.h"
#include "apps/AppManagerWidgets.h"
#include "apps/ResultRetryButton.h"
#include "foundation/Announcement.h"
#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr qreal CornerRadius = 10;
constexpr int ShadowRadius = 14;
constexpr int ShadowOffset = 4;

} // namespace

ResultBanner::ResultBanner(AppManagerController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("resultBanner"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(ShadowMargin + 14, ShadowMargin + 14, ShadowMargin + 14, ShadowMargin + 14);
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
    m_retry = new ResultRetryButton(UninstallResult::retryText(), this);
    m_retry->setParts({{QStringLiteral("lock.shield"), 10, 0}, {}});
    m_retry->setFont(Theme::font(11, QFont::DemiBold));
    m_retry->setForeground(Qt::white);
    m_retry->setPadding(QMargins(10, 5, 10, 5));
    m_retry->setToolTip(UninstallResult::retryHelpText());
    m_retry->setAccessibleName(UninstallResult::retryText());
    connect(m_retry, &QAbstractButton::clicked, &controller, [this] {
        if (!m_retry->isAvailable())
            return;
        m_retrying = true;
        m_controller.retryFromResult();
    });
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
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(1.0);
    setGraphicsEffect(m_opacity);
    Announcement::makeAlert(this);
    connect(qApp, &QApplication::focusChanged, this, &ResultBanner::syncHold);
    hide();
    refresh();
}

PillButton *ResultBanner::firstAction() const
{
    for (PillButton *action : {static_cast<PillButton *>(m_retry), m_reveal}) {
        if (action->isVisibleTo(this))
            return action;
    }
    return nullptr;
}

UnavailablePillButton *ResultBanner::retryButton() const
{
    return m_retry;
}

void ResultBanner::focusFirstAction()
{
    PillButton *action = firstAction();
    if (!action)
        return;
    // The retry stays enabled while a removal runs, only unavailable: it takes the keyboard at once. A disabled
    // action would take it once it is enabled.
    m_focusPending = !action->isEnabled();
    if (!m_focusPending)
        action->setFocus(Qt::OtherFocusReason);
    // Held from now, also while a sheet over the window keeps the focus from showing yet.
    syncHold();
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
    const bool busy = m_controller.isBusy();
    if (!result) {
        // Its retry runs while the user is on it: it stays, the retry unavailable, for the outcome to take its place.
        if (m_retrying && busy && m_held && isVisible() && !m_leaving) {
            m_retry->setAvailable(false, true);
            return;
        }
        m_retrying = false;
        leave();
        return;
    }
    if (result->id != m_shownId || m_leaving) {
        m_shownId = result->id;
        m_focusPending = false;
        // What the retry came to, or another outcome while one shows: it says the new one in place.
        const bool inPlace = isVisible() && !m_leaving;
        m_retrying = false;
        m_leaving = false;
        if (!inPlace)
            enter();
    }
    m_success = result->success;
    const QColor accent = m_success ? Theme::green() : Theme::red();
    m_mark->setPixmap(
        SymbolIcon::pixmap(m_success ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"),
                           accent, 16, devicePixelRatioF()));
    m_title->setText(result->title());
    m_detail->setText(result->detail());
    QPalette palette = m_detail->palette();
    palette.setColor(QPalette::WindowText, m_success ? Theme::textMuted() : Theme::red());
    m_detail->setPalette(palette);
    showActions(*result);
    m_retry->setAvailable(!busy, busy);
    if (m_focusPending && firstAction() && firstAction()->isEnabled())
        focusFirstAction();
    setAccessibleName(result->title());
    setAccessibleDescription(result->detail());
    show();
    raise();
    update();
    if (isVisible())
        m_controller.resultShown();
    // Held for this outcome as for the one before, while the user is on it.
    syncHold();
    announceShown();
}

void ResultBanner::showActions(const UninstallResult &result)
{
    m_retry->setVisible(m_retry->isVisibleTo(this) || result.offersRetry());
    m_reveal->setVisible(m_reveal->isVisibleTo(this) || result.offersReveal());
    // The keyboard on an action the new outcome no longer offers: on the one it offers, else back where the user was,
    // before Qt would hand it to whatever control comes next.
    QWidget *focused = window()->focusWidget();
    const bool going = (focused == m_retry && !result.offersRetry()) || (focused == m_reveal && !result.offersReveal());
    if (going) {
        PillButton *kept = result.offersRetry() ? static_cast<PillButton *>(m_retry)
            : result.offersReveal()             ? m_reveal
                                                : nullptr;
        if (kept)
            kept->setFocus(Qt::OtherFocusReason);
        else
            Q_EMIT actionGoneWithFocus();
    }
    m_retry->setVisible(result.offersRetry());
    m_reveal->setVisible(result.offersReveal());
}

void ResultBanner::enter()
{
    m_entering = true;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (m_fade)
        m_fade->stop();
    m_opacity->setOpacity(0.0);
    auto *fade = new QPropertyAnimation(m_opacity, "opacity", this);
    fade->setDuration(EnterMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    m_fade = fade;
}

void ResultBanner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown with its page: a result that waited for a page to show it starts its delay now.
    if (!m_leaving && m_controller.uninstallResult())
        m_controller.resultShown();
    announceShown();
}

bool ResultBanner::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // The pointer came or went, or the banner went with its page: its delay stands still or goes on.
    const QEvent::Type type = event->type();
    if (type == QEvent::Enter || type == QEvent::Leave || type == QEvent::Hide)
        syncHold();
    return handled;
}

void ResultBanner::announceShown()
{
    if (m_leaving || m_shownId.isNull() || m_shownId == m_announcedId || !isVisible())
        return;
    m_announcedId = m_shownId;
    Announcement::announce(this);
    Q_EMIT entered();
}

bool ResultBanner::holdsFocus() const
{
    const QWidget *focused = window()->focusWidget();
    return focused && (focused == this || isAncestorOf(focused));
}

void ResultBanner::syncHold()
{
    // Read or about to be acted on: it stays. A banner on its way out holds nothing.
    const bool held = isVisible() && !m_leaving && (underMouse() || holdsFocus() || m_focusPending);
    if (std::exchange(m_held, held) != held)
        m_controller.holdResult(held);
}

void ResultBanner::leave()
{
    if (!isVisible() || m_leaving)
        return;
    m_leaving = true;
    m_entering = false;
    m_focusPending = false;
    m_shownId = QUuid();
    syncHold();
    if (holdsFocus())
        Q_EMIT leavingWithFocus();
    // Its result is gone: nothing on it may act any more while it fades.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    if (m_grow)
        m_grow->stop();
    if (m_fade)
        m_fade->stop();
    auto *fade = new QPropertyAnimation(m_opacity, "opacity", this);
    fade->setDuration(ExitMs);
    fade->setStartValue(m_opacity->opacity());
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(fade, &QPropertyAnimation::finished, this, [this] {
        if (!m_leaving)
            return;
        m_leaving = false;
        hide();
        m_opacity->setOpacity(1.0);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    m_fade = fade;
}

void ResultBanner::place(const QRect &target)
{
    if (!m_entering) {
        if (!m_grow)
            setGeometry(target);
        else
            m_grow->setEndValue(target);
        return;
    }
    m_entering = false;
    // Grows from 95 % of its size about its centre.
    QRect from(0, 0, qRound(target.width() * 0.95), qRound(target.height() * 0.95));
    from.moveCenter(target.center());
    if (m_grow)
        m_grow->stop();
    auto *grow = new QPropertyAnimation(this, "geometry", this);
    grow->setDuration(EnterMs);
    grow->setStartValue(from);
    grow->setEndValue(target);
    grow->setEasingCurve(QEasingCurve::OutCubic);
    grow->start(QAbstractAnimation::DeleteWhenStopped);
    m_grow = grow;
}

void ResultBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = m_success ? Theme::green() : Theme::red();
    const QRectF card = QRectF(rect()).adjusted(ShadowMargin, ShadowMargin, -ShadowMargin, -ShadowMargin);

    // The shadow: the accent at 0.45, spread over 14 px and moved 4 px down, in thin layers that fade out.
    painter.setPen(Qt::NoPen);
    for (int step = ShadowRadius; step >= 1; --step) {
        QColor layer = accent;
        const qreal falloff = 1.0 - qreal(step) / (ShadowRadius + 1);
        layer.setAlphaF(0.45 * falloff * falloff / ShadowRadius * 3);
        painter.setBrush(layer);
        const QRectF spread = card.adjusted(-step, -step + ShadowOffset, step, step + ShadowOffset);
        painter.drawRoundedRect(spread, CornerRadius + step, CornerRadius + step);
    }

    const QRectF box = card.adjusted(1, 1, -1, -1);
    painter.setBrush(Theme::surface());
    painter.drawRoundedRect(box, CornerRadius, CornerRadius);
    QColor wash = accent;
    wash.setAlphaF(0.18);
    painter.setBrush(wash);
    painter.drawRoundedRect(box, CornerRadius, CornerRadius);
    painter.setPen(QPen(accent, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, CornerRadius, CornerRadius);
}

#include "moc_ResultBanner.cpp"
