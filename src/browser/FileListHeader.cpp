/*
 * Builds the sort band as one SymbolButton per sort key, in the order FileBrowserModel::sortKeys
 * gives, in a single row. Name stretches and the other columns keep fixed widths. A click calls
 * the browser model's sortByColumn. The model's sortChanged signal drives sync, which puts the
 * direction chevron on the sorted key and clears it from the rest, so the header keeps no sort
 * state of its own.
 */
#include "FileListHeader.h"

#include "browser/SymbolButton.h"
#include "foundation/Theme.h"

#include <QHBoxLayout>
#include <QPainter>

FileListHeader::FileListHeader(FileBrowserModel *browser, QWidget *parent)
    : QWidget(parent)
    , m_browser(browser)
{
    setObjectName(QStringLiteral("fileListHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(PaddingX, 6, PaddingX, 7);
    row->setSpacing(0);

    QFont font = Theme::font(10, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    for (FileBrowserModel::SortKey key : FileBrowserModel::sortKeys()) {
        SymbolButton::Look look;
        look.symbolSize = 8;
        look.font = font;
        look.spacing = 4;
        look.color = Theme::textFaint();
        look.symbolAfterLabel = true;
        // Name is aligned left; the other columns are aligned right.
        look.alignment = key == FileBrowserModel::SortKey::Name ? Qt::AlignLeft : Qt::AlignRight;
        const QString title = FileBrowserModel::sortKeyName(key);
        // The label is upper-cased for display only; the accessible name below keeps the title as
        // FileBrowserModel gives it.
        auto *button = new SymbolButton({}, title.toUpper(), look, this);
        button->setAccessibleName(title);
        // m_browser is the context object, so the connection ends if the browser model is
        // destroyed.
        connect(button, &QAbstractButton::clicked, m_browser, [this, key] { m_browser->sortByColumn(key); });
        if (key == FileBrowserModel::SortKey::Name) {
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            row->addWidget(button, 1);
        } else {
            button->setFixedWidth(key == FileBrowserModel::SortKey::Size ? SizeWidth : ModifiedWidth);
            row->addWidget(button);
        }
        // button() looks buttons up by int(key), which relies on sortKeys yielding keys in enum
        // order starting at 0.
        m_buttons.append(button);
    }
    connect(m_browser, &FileBrowserModel::sortChanged, this, &FileListHeader::sync);
    // Without this first sync no chevron would show until the first sortChanged.
    sync();
}

SymbolButton *FileListHeader::button(FileBrowserModel::SortKey key) const
{
    return m_buttons.value(int(key));
}

void FileListHeader::sync()
{
    for (FileBrowserModel::SortKey key : FileBrowserModel::sortKeys()) {
        const bool sorted = m_browser->sortBy() == key;
        // The chevron is applied only to the sorted key; an empty symbol name removes it from the
        // others.
        const QString chevron = m_browser->sortAscending() ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
        button(key)->setSymbol(sorted ? chevron : QString());
    }
}

void FileListHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface());
    // A one-pixel border line is drawn over the bottom row of the fill.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::border());
}

#include "moc_FileListHeader.cpp"
