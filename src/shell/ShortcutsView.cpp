/*
 * Builds the Keyboard Shortcuts sheet: a header with a close button above a scroll area that holds
 * one section per group from groups(), followed by a footnote. groups() is a static table whose
 * key texts are passed through PlatformText, so they read the way the desktop writes shortcuts.
 * section() turns each group into a captioned card with one row per item: a tinted key cap, then a
 * description. Nothing is bound or stored; the sheet only displays.
 */
#include "ShortcutsView.h"

#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "platform/PlatformText.h"
#include "shell/CardFrame.h"
#include "shell/SheetHeader.h"
#include "shell/SheetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Width reserved for the key-cap column. Caps narrower than this leave every row's description
// starting at the same x.
constexpr int KeyCapMinimumWidth = 80;

// The portable text is parsed into a QKeySequence and then formatted back in the platform's form,
// so the sheet shows each key the way the desktop spells it.
QString keys(const char *sequence)
{
    return PlatformText::shortcutText(QKeySequence(QString::fromLatin1(sequence)));
}

// "Ctrl+" as the desktop writes the modifier, then the gesture.
QString modifierClick(Qt::KeyboardModifier modifier)
{
    // Only the modifier flag goes into the sequence, with no key, so the formatted text holds the
    // modifier alone before "click" is appended.
    return PlatformText::shortcutText(QKeySequence(int(modifier))) + QStringLiteral("click");
}

QLabel *keyCap(const QString &text, QWidget *parent)
{
    QFont font = Theme::monoFont11();
    font.setWeight(QFont::DemiBold);
    QLabel *cap = SheetStyle::label(text, font, Theme::blue(), parent);
    cap->setObjectName(QStringLiteral("keyCap"));
    // The fill is the accent at 12 % opacity. The style sheet receives its red, green and blue
    // components and its alphaF fraction as plain numbers read from that tinted colour.
    const QColor fill = SheetStyle::withAlpha(Theme::blue(), 0.12);
    cap->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1, %2, %3, %4); border-radius: 5px;"
                                      " padding: 3px 8px; }")
                           .arg(fill.red())
                           .arg(fill.green())
                           .arg(fill.blue())
                           .arg(fill.alphaF()));
    return cap;
}

} // namespace

ShortcutsView::ShortcutsView(QWidget *parent)
    : QDialog(parent)
{
    // The root column has no margins: the header takes its own height and the scroll area, added
    // with stretch 1, gets the rest of the fixed sheet.
    QVBoxLayout *root = SheetStyle::setUpSheet(this, QStringLiteral("shortcutsSheet"), QStringLiteral("Keyboard Shortcuts"), SheetSize);
    SheetStyle::addCloseKeys(this);

    auto *header = new SheetHeader(QStringLiteral("questionmark.circle.fill"), 13, QStringLiteral("Keyboard Shortcuts"),
                                   Theme::font(14, QFont::DemiBold), QMargins(16, 12, 16, 12), 8, this);
    PillButton *close = SheetStyle::closeButton(QStringLiteral("Close"), Theme::textFaint(), Theme::raised(), header);
    // The close button rejects the dialog, which is the same end Escape reaches.
    connect(close, &PillButton::clicked, this, &QDialog::reject);
    header->addTrailing(close);
    root->addWidget(header);

    auto *scroll = new QScrollArea(this);
    // Nothing inside takes the focus: the area itself does, so the arrows scroll it.
    scroll->setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget makes the content as wide as the viewport; with the horizontal bar turned
    // off by styleScrollArea, the note wraps to that width.
    scroll->setWidgetResizable(true);
    SheetStyle::styleScrollArea(scroll);
    auto *content = new QWidget(scroll);
    SheetStyle::fillBackground(content, Theme::background());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(20);
    // groups() builds a fresh list on each call; the constructor asks for it once.
    for (const ShortcutGroup &group : groups())
        column->addWidget(section(group, content));

    auto *note = new QWidget(content);
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(0, 4, 0, 0);
    noteRow->setSpacing(4);
    noteRow->addWidget(SheetStyle::symbol(QStringLiteral("info.circle"), 9, Theme::textFaint(), note));
    QLabel *noteText = SheetStyle::wrappingLabel(
        QStringLiteral("Most shortcuts are also available in the menu bar under View, Tools, and Help."),
        Theme::font(10), Theme::textFaint(), note);
    // Stretch 1 gives the wrapping text all the width beside the small symbol.
    noteRow->addWidget(noteText, 1);
    column->addWidget(note);
    // The trailing stretch keeps the sections at the top when they are shorter than the viewport.
    column->addStretch(1);

    scroll->setWidget(content);
    root->addWidget(scroll, 1);
}

// Four groups in display order. Each item pairs formatted key text with its description; two
// entries lead to the same help. Mouse rows use plain words for gestures that have no modifier and
// modifierClick for those that do.
QList<ShortcutsView::ShortcutGroup> ShortcutsView::groups()
{
    return {
        {QStringLiteral("Navigation"),
         QStringLiteral("square.grid.2x2"),
         {
             {keys("Ctrl+1"), QStringLiteral("Dashboard")},
             {keys("Ctrl+2"), QStringLiteral("File Browser")},
             {keys("Ctrl+3"), QStringLiteral("Search")},
             {keys("Ctrl+4"), QStringLiteral("Disk Analyzer")},
             {keys("Ctrl+5"), QStringLiteral("Duplicates")},
             {keys("Ctrl+K"), QStringLiteral("Search files (jump to Search)")},
         }},
        {QStringLiteral("General"),
         QStringLiteral("bolt.fill"),
         {
             {keys("Ctrl+R"), QStringLiteral("Refresh / Rescan current view")},
             {keys("Ctrl+,"), QStringLiteral("Settings")},
             {keys("Ctrl+?"), QStringLiteral("Show this help")},
             {keys("Ctrl+/"), QStringLiteral("Show this help")},
             {keys("Ctrl+Q"), QStringLiteral("Quit Quillmere")},
         }},
        {QStringLiteral("File Browser"),
         QStringLiteral("folder.fill"),
         {
             {keys("Ctrl+F"), QStringLiteral("Focus filter bar")},
             {keys("Ctrl+L"), QStringLiteral("Edit path / paste destination")},
             {keys("Shift+Ctrl+N"), QStringLiteral("New folder")},
             {keys("Ctrl+I"), QStringLiteral("Toggle preview panel")},
             {keys("Ctrl+Backspace"), QStringLiteral("Move selected to Trash")},
         }},
        {QStringLiteral("Mouse"),
         QStringLiteral("cursorarrow.click"),
         {
             {QStringLiteral("Right-click"), QStringLiteral("Context menu on any file/folder")},
             {modifierClick(Qt::ControlModifier), QStringLiteral("Multi-select in list")},
             {modifierClick(Qt::ShiftModifier), QStringLiteral("Range-select in list")},
             {QStringLiteral("Double-click"), QStringLiteral("Open folder or file")},
         }},
    };
}

QWidget *ShortcutsView::section(const ShortcutGroup &group, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    // The group's icon and title become the caption above its card, 10-pixel symbol, 6 pixels
    // apart.
    stack->addWidget(SheetStyle::sectionHeader(group.icon, 10, Theme::blue(), group.title, 6, holder));

    auto *card = new CardFrame(8, holder);
    for (const ShortcutItem &item : group.items) {
        auto *row = new QWidget(card);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 6, 12, 6);
        layout->setSpacing(10);
        QLabel *cap = keyCap(item.keys, row);
        // Narrow caps keep one column for the descriptions; a wider cap pushes its own description right.
        auto *capColumn = new QWidget(row);
        // Example: a 60-pixel cap sits in an 80-pixel column, so its description starts 90 pixels
        // in (80 plus the row spacing of 10). A 100-pixel cap widens its own column, and its
        // description starts at 110.
        capColumn->setMinimumWidth(KeyCapMinimumWidth);
        auto *capLayout = new QHBoxLayout(capColumn);
        capLayout->setContentsMargins(0, 0, 0, 0);
        capLayout->addWidget(cap);
        capLayout->addStretch(1);
        layout->addWidget(capColumn);
        QLabel *desc = SheetStyle::label(item.desc, Theme::font(12), Theme::textPrimary(), row);
        desc->setObjectName(QStringLiteral("shortcutDescription"));
        layout->addWidget(desc);
        // The stretch keeps each description right next to its cap, so it is not pushed to the far
        // edge.
        layout->addStretch(1);
        card->addRow(row);
    }
    stack->addWidget(card);
    return holder;
}

#include "moc_ShortcutsView.cpp"
