#include "ResultRetryButton.h"

#include "foundation/Theme.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>

namespace {

// A button, unavailable to screen readers while the button is.
class ResultRetryButtonAccessible : public QAccessibleWidget
{
public:
    explicit ResultRetryButtonAccessible(ResultRetryButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (!button()->isAvailable())
            state.disabled = true;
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
    ResultRetryButton *button() const { return static_cast<ResultRetryButton *>(widget()); }
};

QAccessibleInterface *resultRetryButtonAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String("ResultRetryButton") || !object || !object->isWidgetType())
        return nullptr;
    return new ResultRetryButtonAccessible(static_cast<ResultRetryButton *>(object));
}

bool isPressKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

ResultRetryButton::ResultRetryButton(const QString &text, QWidget *parent)
    : PillButton(text, parent)
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(&resultRetryButtonAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
}

void ResultRetryButton::setAvailable(bool available)
{
    if (available == m_available)
        return;
    m_available = available;
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

bool ResultRetryButton::looksDisabled() const
{
    return !isAvailable();
}

void ResultRetryButton::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (looksDisabled())
            painter.setOpacity(Theme::DisabledOpacity);
        QLinearGradient gradient(rect().topLeft(), rect().topRight());
        gradient.setColorAt(0, Theme::blue());
        gradient.setColorAt(1, Theme::purple());
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }
    PillButton::paintEvent(event);
}

bool ResultRetryButton::hitButton(const QPoint &pos) const
{
    return m_available && PillButton::hitButton(pos);
}

void ResultRetryButton::keyPressEvent(QKeyEvent *event)
{
    if (!m_available && isPressKey(event->key())) {
        event->accept();
        return;
    }
    PillButton::keyPressEvent(event);
}

void ResultRetryButton::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_available && isPressKey(event->key())) {
        event->accept();
        return;
    }
    PillButton::keyReleaseEvent(event);
}

#include "moc_ResultRetryButton.cpp"
