#include "OrganizerMainButton.h"

#include "foundation/ActivitySpinner.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int IndicatorSize = 12;
constexpr int Spacing = 6;

// A button, unavailable to screen readers while the button is (it is never disabled for the focus).
class OrganizerMainButtonAccessible : public QAccessibleWidget
{
public:
    explicit OrganizerMainButtonAccessible(OrganizerMainButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    { }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (!button()->isAvailable()) {
            state.disabled = true;
            state.busy = button()->isShowingSpinner();
        }
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (button()->isAvailable())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (button()->isAvailable())
            button()->click();
    }

private:
    OrganizerMainButton *button() const { return static_cast<OrganizerMainButton *>(widget()); }
};

QAccessibleInterface *organizerMainButtonAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String("OrganizerMainButton") || !object || !object->isWidgetType())
        return nullptr;
    return new OrganizerMainButtonAccessible(static_cast<OrganizerMainButton *>(object));
}

bool isPressKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

OrganizerMainButton::OrganizerMainButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_spinner(new ActivitySpinner(IndicatorSize, Qt::white, this))
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(&organizerMainButtonAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setFont(Theme::font(13, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spinner->hide();
    setLook(false, true);
}

void OrganizerMainButton::setLook(bool running, bool dryRun)
{
    const bool availabilityChanged = running != m_running;
    m_running = running;
    m_dryRun = dryRun;
    setText(dryRun ? QStringLiteral("Preview Changes") : QStringLiteral("Organize Files"));
    setAccessibleName(text());
    m_spinner->setVisible(running);
    m_spinner->setGeometry(indicatorRect());
    if (availabilityChanged) {
        QAccessible::State changed;
        changed.disabled = true;
        changed.busy = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

bool OrganizerMainButton::isShowingSpinner() const
{
    return m_running;
}

QString OrganizerMainButton::symbolName() const
{
    if (m_running)
        return {};
    return m_dryRun ? QStringLiteral("eye") : QStringLiteral("folder.badge.gearshape");
}

QColor OrganizerMainButton::fill() const
{
    return m_dryRun ? Theme::blue() : Theme::purple();
}

QSize OrganizerMainButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {IndicatorSize + Spacing + metrics.horizontalAdvance(text()) + 24, metrics.height() + 20};
}

QRect OrganizerMainButton::indicatorRect() const
{
    const int contentWidth = IndicatorSize + Spacing + QFontMetrics(font()).horizontalAdvance(text());
    const int x = (width() - contentWidth) / 2;
    return {x, (height() - IndicatorSize) / 2, IndicatorSize, IndicatorSize};
}

void OrganizerMainButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_spinner->setGeometry(indicatorRect());
}

void OrganizerMainButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isAvailable())
        painter.setOpacity(Theme::DisabledOpacity);
    QColor background = fill();
    if (underMouse() && isAvailable())
        background = background.lighter(110);
    painter.setPen(hasFocus() ? QPen(Qt::white, 1) : Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const QRect indicator = indicatorRect();
    if (!m_running)
        painter.drawPixmap(indicator.topLeft(),
                           SymbolIcon::pixmap(symbolName(), Qt::white, IndicatorSize, devicePixelRatioF()));
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(QRect(indicator.right() + 1 + Spacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

bool OrganizerMainButton::hitButton(const QPoint &pos) const
{
    return !m_running && QAbstractButton::hitButton(pos);
}

void OrganizerMainButton::keyPressEvent(QKeyEvent *event)
{
    if (m_running && isPressKey(event->key())) {
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void OrganizerMainButton::keyReleaseEvent(QKeyEvent *event)
{
    if (m_running && isPressKey(event->key())) {
        event->accept();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

#include "moc_OrganizerMainButton.cpp"
