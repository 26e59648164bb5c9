#include "apps/AppManagerTab.h"

#include "foundation/FocusRing.h"
#include "foundation/Labels.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>

#include <utility>

AppManagerTab::AppManagerTab(const QString &title, const QString &symbol, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbolName(symbol)
{
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    // The pair switches like radio buttons: the arrows move to the other tab and choose it.
    setAutoExclusive(true);
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(6);
    layout->addStretch(1);
    // The label is the button's own text: clicks on it are the tab's. A plain holder keeps the symbol
    // out of what a screen reader reads.
    auto *label = new QWidget(this);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Inside a button the labels would take the button's text colour, not their own.
    label->setBackgroundRole(QPalette::Window);
    auto *labelRow = new QHBoxLayout(label);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(6);
    m_symbol = Labels::symbol(symbol, 11, Theme::textMuted(), label);
    m_title = Labels::text(title, Theme::font(12, QFont::Medium), Theme::textMuted(), label);
    labelRow->addWidget(m_symbol);
    labelRow->addWidget(m_title);
    layout->addWidget(label);
    m_row = new QHBoxLayout;
    m_row->setSpacing(6);
    layout->addLayout(m_row);
    layout->addStretch(1);
}

void AppManagerTab::setActive(bool active)
{
    const bool was = std::exchange(m_active, active);
    {
        const QSignalBlocker quiet(this);
        setChecked(active);
    }
    setFocusPolicy(active ? Qt::TabFocus : Qt::NoFocus);
    if (was != active && QAccessible::isActive()) {
        QAccessible::State selected;
        selected.selected = true;
        QAccessibleStateChangeEvent event(this, selected);
        QAccessible::updateAccessibility(&event);
    }
    const QColor content = active ? Theme::teal() : Theme::textMuted();
    m_symbol->setPixmap(SymbolIcon::pixmap(m_symbolName, content, 11, devicePixelRatioF()));
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, content);
    m_title->setPalette(palette);
    update();
}

void AppManagerTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), isChecked() ? Theme::hover() : Theme::surface());
    FocusRing::paint(painter, this, 4);
}

#include "moc_AppManagerTab.cpp"
