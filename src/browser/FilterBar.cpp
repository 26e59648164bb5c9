/*
 * Builds the filter band and keeps it in step with FileBrowserModel in both directions. User edits
 * go to setFilterText(). Whenever the model's filter, rows or listing change, sync() redraws the
 * field, the count and the clear button from the model. The model's filter text is what the bar
 * shows; the field only mirrors it.
 */
#include "FilterBar.h"

#include "browser/BrowserWidgets.h"
#include "browser/FileBrowserModel.h"
#include "browser/SymbolButton.h"
#include "foundation/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

FilterBar::FilterBar(FileBrowserModel *browser, QWidget *parent)
    : QWidget(parent)
    , m_browser(browser)
    , m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("filterBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    row->addWidget(
        BrowserWidgets::symbol(QStringLiteral("line.3.horizontal.decrease.circle"), 11, Theme::textFaint(), this));

    m_field->setObjectName(QStringLiteral("filterField"));
    m_field->setFrame(false);
    m_field->setFont(Theme::font(12));
    m_field->setPlaceholderText(QStringLiteral("Filter current folder..."));
    m_field->setAccessibleName(QStringLiteral("Filter current folder"));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; padding: 0; }")
                               .arg(Theme::textPrimary().name()));
    row->addWidget(m_field, 1);

    m_count = BrowserWidgets::label({}, Theme::font(10), Theme::textFaint(), this);
    m_count->setObjectName(QStringLiteral("filterCount"));
    row->addWidget(m_count);

    SymbolButton::Look look;
    look.symbolSize = 11;
    look.fixedSize = QSize(14, 14);
    look.color = Theme::textFaint();
    m_clear = new SymbolButton(QStringLiteral("xmark.circle.fill"), {}, look, this);
    m_clear->setAccessibleName(QStringLiteral("Clear filter"));
    row->addWidget(m_clear);

    // textEdited fires only for user edits and not for the setText() in sync(), so mirroring the
    // model's text never sends it back as a new filter.
    connect(m_field, &QLineEdit::textEdited, m_browser, &FileBrowserModel::setFilterText);
    // Clearing goes through the model; the filterTextChanged that follows empties the field and
    // hides the count and button.
    connect(m_clear, &QAbstractButton::clicked, m_browser, [this] { m_browser->setFilterText(QString()); });
    connect(m_browser, &FileBrowserModel::filterTextChanged, this, &FilterBar::sync);
    connect(m_browser, &FileBrowserModel::rowsChanged, this, &FilterBar::sync);
    connect(m_browser, &FileBrowserModel::listingChanged, this, &FilterBar::sync);
    // Brings the bar in line at once when a filter is already set at construction.
    sync();
}

void FilterBar::sync()
{
    const QString filter = m_browser->filterText();
    // Set only when different, so a field being typed in keeps its cursor and undo history.
    if (m_field->text() != filter)
        m_field->setText(filter);
    const bool filtering = !filter.isEmpty();
    m_count->setVisible(filtering);
    m_clear->setVisible(filtering);
    if (filtering)
        m_count->setText(QStringLiteral("%1 of %2").arg(m_browser->rowCount()).arg(m_browser->itemCount()));
}

void FilterBar::paintEvent(QPaintEvent *)
{
    // Filled opaque with the theme background, behind the transparent line edit.
    QPainter(this).fillRect(rect(), Theme::background());
}

#include "moc_FilterBar.cpp"
