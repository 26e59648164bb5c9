/*
 * Builds the Settings sheet from cards of rows (switches, pickers and action buttons), with a
 * foldable Advanced card and a footer that shows whether changes reached disk. Controls never keep
 * their own state: a user change is written to SettingsStore, or for the duplicate size handed to
 * DuplicateService, and the store's changed signal calls refresh with the key, which sets the
 * matching control with its signals blocked so the display does not write back. The constructor
 * builds every control before it calls refresh for each key, because refresh and showSaveState
 * read the members the builders set.
 */
#include "SettingsView.h"

#include "duplicates/DuplicateService.h"
#include "foundation/Announcement.h"
#include "foundation/AppLog.h"
#include "foundation/ClipboardText.h"
#include "foundation/DefaultSettings.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "foundation/ToggleSwitch.h"
#include "platform/JobPools.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/SettingsStore.h"
#include "shell/BundleInfo.h"
#include "shell/CardFrame.h"
#include "shell/FeedbackMail.h"
#include "shell/SheetHeader.h"
#include "shell/SheetStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Every key the sheet shows or resets; BookmarksKey has no control here and is only cleared by a
// reset.
const QString ConfirmBeforeDeleteKey = DefaultSettings::ConfirmBeforeDelete;
const QString ShowHiddenFilesKey = DefaultSettings::ShowHiddenFilesDefault;
const QString CleanupRequireReviewKey = DefaultSettings::CleanupRequireReview;
const QString DuplicateMinSizeKey = DefaultSettings::DuplicateMinSize;
const QString CacheLifetimeKey = DefaultSettings::DiskCacheLifetimeMinutes;
const QString ShowAdvancedKey = QStringLiteral("settings.showAdvanced");
const QString BookmarksKey = QStringLiteral("fileBrowser.bookmarks");

PillButton *smallActionButton(const QString &title, const QColor &color, qreal fillOpacity, QWidget *parent)
{
    auto *button = new PillButton(title, parent);
    button->setFont(Theme::font(11, QFont::Medium));
    button->setForeground(color);
    button->setBackground(SheetStyle::withAlpha(color, fillOpacity));
    button->setCornerRadius(5);
    button->setPadding(QMargins(10, 4, 10, 4));
    return button;
}

} // namespace

SettingsView::SettingsView(QWidget *parent)
    : QDialog(parent)
    , m_store(&SettingsStore::instance())
{
    // The rest of the sheet goes into this column, with the header above the scroll area so the
    // Close button stays in view while the content scrolls.
    QVBoxLayout *root =
        SheetStyle::setUpSheet(this, QStringLiteral("settingsSheet"), QStringLiteral("Settings"), SheetSize);
    SheetStyle::addCloseKeys(this);

    auto *header = new SheetHeader(QStringLiteral("gearshape.fill"), 13, QStringLiteral("Settings"),
                                   Theme::font(14, QFont::DemiBold), QMargins(16, 12, 16, 12), 8, this);
    PillButton *close =
        SheetStyle::closeButton(QStringLiteral("Close Settings"), Theme::textFaint(), Theme::raised(), header);
    connect(close, &PillButton::clicked, this, &QDialog::reject);
    header->addTrailing(close);
    root->addWidget(header);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    // Tab goes to the controls inside, and the area scrolls to show each.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setAccessibleName(QStringLiteral("Settings"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    SheetStyle::styleScrollArea(scroll);
    auto *content = new QWidget(scroll);
    SheetStyle::fillBackground(content, Theme::background());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto *safety = new CardFrame(8, content);
    safety->addRow(
        toggleRow(QStringLiteral("Confirm deletions"), {}, ConfirmBeforeDeleteKey, QStringLiteral("confirmDeletions")));
    safety->addRow(toggleRow(QStringLiteral("Review Downloads/Trash before cleaning"), QStringLiteral("Recommended"),
                             CleanupRequireReviewKey, QStringLiteral("reviewBeforeCleaning")));
    column->addWidget(section(QStringLiteral("shield.fill"), Theme::green(), QStringLiteral("Safety"), safety));

    auto *browser = new CardFrame(8, content);
    browser->addRow(toggleRow(QStringLiteral("Show hidden files"), QStringLiteral("Dotfiles like .DS_Store"),
                              ShowHiddenFilesKey, QStringLiteral("showHiddenFiles")));
    column->addWidget(section(QStringLiteral("folder.fill"), Theme::blue(), QStringLiteral("File Browser"), browser));

    auto *duplicates = new CardFrame(8, content);
    // Each entry carries its byte count as data. activated fires only for a user's pick, not for
    // the setCurrentIndex in showPickerValue, so showing a stored value never sets it again.
    m_duplicatePicker = picker(duplicateSizeOptions(), QStringLiteral("duplicateSizePicker"));
    connect(m_duplicatePicker, &QComboBox::activated, this,
            [this](int index) { setDuplicateMinSize(m_duplicatePicker->itemData(index).toLongLong()); });
    duplicates->addRow(pickerRow(QStringLiteral("Ignore duplicates under"),
                                 QStringLiteral("Tiny files aren\u2019t worth cleaning"), m_duplicatePicker));
    column->addWidget(
        section(QStringLiteral("doc.on.doc.fill"), Theme::purple(), QStringLiteral("Duplicates"), duplicates));

    column->addWidget(advancedSection());
    column->addWidget(footer());
    column->addStretch(1);

    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    // The first fill: each control shows its stored value once; from then on the store's changed
    // signal keeps it in step.
    for (const QString &key : {ConfirmBeforeDeleteKey, CleanupRequireReviewKey, ShowHiddenFilesKey, DuplicateMinSizeKey,
                               CacheLifetimeKey, ShowAdvancedKey})
        refresh(key);
    connect(m_store, &SettingsStore::changed, this, &SettingsView::refresh);
}

// Sizes in bytes, in steps of 1024: 10240 is 10 × 1024 and reads "10 KB", 1048576 is 1024 × 1024
// and reads "1 MB".
const QList<QPair<qint64, QString>> &SettingsView::duplicateSizeOptions()
{
    static const QList<QPair<qint64, QString>> options{
        {1024, QStringLiteral("1 KB")},    {10240, QStringLiteral("10 KB")},    {102400, QStringLiteral("100 KB")},
        {1048576, QStringLiteral("1 MB")}, {10485760, QStringLiteral("10 MB")},
    };
    return options;
}

// Lifetimes in minutes, stored as is under CacheLifetimeKey; 60 reads "1 hour".
const QList<QPair<qint64, QString>> &SettingsView::cacheLifetimeOptions()
{
    static const QList<QPair<qint64, QString>> options{
        {1, QStringLiteral("1 min")},   {5, QStringLiteral("5 min")},   {15, QStringLiteral("15 min")},
        {30, QStringLiteral("30 min")}, {60, QStringLiteral("1 hour")},
    };
    return options;
}

// Read from the store, though a new value goes through DuplicateService.
qint64 SettingsView::duplicateMinSize()
{
    return SettingsStore::instance().int64Value(DuplicateMinSizeKey);
}

void SettingsView::setDuplicateMinSize(qint64 bytes)
{
    // The Duplicate Finder owns the value and stores it.
    DuplicateService::shared().setMinFileSize(bytes);
}

void SettingsView::dismissThenRun(int delayMs, std::function<void()> action)
{
    // Rejecting first closes the sheet before the action, so what the action opens is not placed
    // behind it; the actions passed in capture nothing of the sheet.
    reject();
    // The sheet is gone by then: the application carries the timer.
    QTimer::singleShot(delayMs, QCoreApplication::instance(), std::move(action));
}

// The text is gathered on the blocking pool and put on the clipboard through a post back to the
// GUI thread. The application is held in a QPointer, which becomes null if the application object
// is destroyed before the post.
void SettingsView::copyDiagnosticLogs()
{
    // The log tool may take seconds on a large journal; the window stays responsive meanwhile.
    const QPointer<QCoreApplication> app = MainThread::guard(QCoreApplication::instance());
    JobPools::blocking().start([app] {
        const QString text = AppLog::diagnosticLogText();
        MainThread::post(app, [text](QCoreApplication *) { ClipboardText::copy(text); });
    });
}

// Removing each key puts it back to its default. The Duplicate Finder is then told the default
// size as well, since it holds and stores that value itself. The Advanced key is among those
// removed, so a reset also folds the Advanced card away.
void SettingsView::resetAllSettings()
{
    SettingsStore &store = SettingsStore::instance();
    for (const QString &key : {ConfirmBeforeDeleteKey, ShowHiddenFilesKey, CleanupRequireReviewKey, DuplicateMinSizeKey,
                               CacheLifetimeKey, ShowAdvancedKey, BookmarksKey})
        store.remove(key);
    setDuplicateMinSize(DefaultDuplicateMinSize);
}

void SettingsView::toggleAdvanced()
{
    // Flips the stored value; the refresh that the store's change brings shows or hides the card
    // and turns the chevron.
    m_store->setBool(ShowAdvancedKey, !m_store->boolValue(ShowAdvancedKey));
}

bool SettingsView::isAdvancedShown() const
{
    // isHidden reports only an explicit hide, so this tells whether the card is open even while
    // the sheet itself is not on screen.
    return m_advancedCard && !m_advancedCard->isHidden();
}

// Puts a coloured section header above the card; the card is moved under the holder, so the holder
// owns it.
QWidget *SettingsView::section(const QString &symbol, const QColor &accent, const QString &title, CardFrame *card)
{
    auto *holder = new QWidget(this);
    auto *stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    QWidget *header = SheetStyle::sectionHeader(symbol, 9, accent, title, 5, holder);
    header->setContentsMargins(4, 0, 4, 0);
    stack->addWidget(header);
    card->setParent(holder);
    stack->addWidget(card);
    return holder;
}

// Every row is at least 44 pixels tall with 12 pixels at each side. The row's layout is a
// QHBoxLayout, which lets toggleRow and pickerRow cast it back.
QWidget *SettingsView::rowFrame(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setMinimumHeight(44);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(10);
    return row;
}

QVBoxLayout *SettingsView::rowLabel(const QString &title, const QString &subtitle, QWidget *row)
{
    // The labels belong to the row itself: a label names the row's picker for screen readers only beside it.
    auto *stack = new QVBoxLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    // Centred in a row taller than the two lines.
    stack->addStretch(1);
    QLabel *titleLabel = SheetStyle::label(title, Theme::font(12), Theme::textPrimary(), row);
    titleLabel->setObjectName(QStringLiteral("rowTitle"));
    stack->addWidget(titleLabel);
    // A row without a subtitle keeps the second line, so every row is as tall as the others.
    QLabel *subtitleLabel = SheetStyle::label(subtitle.isEmpty() ? QStringLiteral(" ") : subtitle, Theme::font(10),
                                              subtitle.isEmpty() ? QColor(Qt::transparent) : Theme::textFaint(), row);
    subtitleLabel->setObjectName(QStringLiteral("rowSubtitle"));
    stack->addWidget(subtitleLabel);
    stack->addStretch(1);
    return stack;
}

QWidget *SettingsView::toggleRow(const QString &title, const QString &subtitle, const QString &key,
                                 const QString &objectName)
{
    // The switch writes the store on each toggle, and its key goes into m_switches so refresh can
    // find it again.
    QWidget *row = rowFrame(this);
    auto *layout = static_cast<QHBoxLayout *>(row->layout());
    layout->addLayout(rowLabel(title, subtitle, row));
    layout->addStretch(1);
    auto *toggle = new ToggleSwitch(title, row);
    toggle->setObjectName(objectName);
    connect(toggle, &ToggleSwitch::toggled, this, [this, key](bool checked) { m_store->setBool(key, checked); });
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    m_switches.append({key, toggle});
    return row;
}

// Each value is stored as a qint64 QVariant, the same type showPickerValue searches with, so
// findData can match it. Tab reaches the picker, a click does not move focus to it.
QComboBox *SettingsView::picker(const QList<QPair<qint64, QString>> &options, const QString &objectName)
{
    auto *box = new QComboBox(this);
    box->setObjectName(objectName);
    box->setFont(Theme::font(11));
    box->setFixedWidth(100);
    box->setFocusPolicy(Qt::TabFocus);
    for (const auto &[value, label] : options)
        box->addItem(label, QVariant::fromValue(value));
    return box;
}

QWidget *SettingsView::pickerRow(const QString &title, const QString &subtitle, QComboBox *picker)
{
    QWidget *row = rowFrame(this);
    auto *layout = static_cast<QHBoxLayout *>(row->layout());
    layout->addLayout(rowLabel(title, subtitle, row));
    layout->addStretch(1);
    // The picker moves under the row, so the row's title label, made by rowLabel as a direct child
    // named rowTitle, is found and made its buddy.
    picker->setParent(row);
    picker->setAccessibleName(title);
    // On Linux a screen reader names a picker after the label that is its buddy: its own name is its value.
    row->findChild<QLabel *>(QStringLiteral("rowTitle"), Qt::FindDirectChildrenOnly)->setBuddy(picker);
    layout->addWidget(picker, 0, Qt::AlignVCenter);
    return row;
}

QWidget *SettingsView::actionRow(const QString &title, const QString &subtitle, const QString &button,
                                 std::function<void()> action)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 12, 10);
    // The label stack takes the spare width, pushing the button to the right. The button's
    // accessible name joins its title and the row's, such as "Show: Welcome tour", and its object
    // name is "action:" and the row title.
    layout->addLayout(rowLabel(title, subtitle, row), 1);
    PillButton *pill = smallActionButton(button, Theme::blue(), 0.12, row);
    pill->setAccessibleName(button + QStringLiteral(": ") + title);
    pill->setObjectName(QStringLiteral("action:") + title);
    connect(pill, &PillButton::clicked, this, std::move(action));
    layout->addWidget(pill);
    return row;
}

QWidget *SettingsView::resetRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(
        SheetStyle::label(QStringLiteral("Reset all settings"), Theme::font(12), Theme::textPrimary(), row));
    layout->addStretch(1);
    PillButton *reset = smallActionButton(QStringLiteral("Reset"), Theme::red(), 0.10, row);
    reset->setObjectName(QStringLiteral("resetButton"));
    reset->setAccessibleName(QStringLiteral("Reset all settings"));
    // The reset runs after focus has moved, and the announcement after the reset, so screen
    // readers hear it last.
    connect(reset, &PillButton::clicked, this, [this, reset] {
        // The Advanced section folds away with the button in it: the keyboard goes to its header first, never on
        // to whatever follows the button.
        if (reset->hasFocus())
            m_advancedHeader->setFocus(Qt::OtherFocusReason);
        resetAllSettings();
        Announcement::say(this, QStringLiteral("All settings are back to their defaults"));
    });
    layout->addWidget(reset);
    return row;
}

QWidget *SettingsView::advancedSection()
{
    auto *holder = new QWidget(this);
    auto *stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    // Sized to its text and aligned left in the stack, so only the header's own rectangle toggles
    // the card.
    m_advancedHeader = new PillButton(QStringLiteral("ADVANCED"), holder);
    m_advancedHeader->setObjectName(QStringLiteral("advancedHeader"));
    m_advancedHeader->setAccessibleName(QStringLiteral("Advanced"));
    QFont headerFont = Theme::font(9, QFont::Bold);
    m_advancedHeader->setFont(headerFont);
    m_advancedHeader->setLetterSpacing(0.6);
    m_advancedHeader->setForeground(Theme::textFaint());
    m_advancedHeader->setPadding(QMargins(4, 0, 4, 0));
    m_advancedHeader->setSpacing(4);
    // An expander: its checked state says whether the card is open, for screen readers too, and any
    // change of it (click, Space, the toggle action) opens or closes the card.
    m_advancedHeader->setCheckable(true);
    // Writes the store only; refresh then sets the card's visibility, the checked state and the
    // chevron from the stored value.
    connect(m_advancedHeader, &PillButton::toggled, this,
            [this](bool open) { m_store->setBool(ShowAdvancedKey, open); });
    stack->addWidget(m_advancedHeader, 0, Qt::AlignLeft);

    m_advancedCard = new CardFrame(8, holder);
    m_advancedCard->setObjectName(QStringLiteral("advancedCard"));
    // Unlike the duplicate size, the lifetime is written straight to the store, in minutes.
    m_lifetimePicker = picker(cacheLifetimeOptions(), QStringLiteral("cacheLifetimePicker"));
    connect(m_lifetimePicker, &QComboBox::activated, this,
            [this](int index) { m_store->setInt64(CacheLifetimeKey, m_lifetimePicker->itemData(index).toLongLong()); });
    m_advancedCard->addRow(pickerRow(QStringLiteral("Re-scan after"),
                                     QStringLiteral("How long to reuse previous scan results"), m_lifetimePicker));
    m_advancedCard->addRow(actionRow(
        QStringLiteral("Welcome tour"), QStringLiteral("Replay the intro screens"), QStringLiteral("Show"), [this] {
            // The tour and the cheatsheet open through a notification posted after the sheet has
            // closed, OpenSheetDelayMs later; the two mail actions wait ComposeMailDelayMs.
            dismissThenRun(OpenSheetDelayMs,
                           [] { NotificationCenter::instance().post(QString(NotificationNames::OpenOnboarding)); });
        }));
    m_advancedCard->addRow(actionRow(QStringLiteral("Keyboard shortcuts"),
                                     QStringLiteral("Cheatsheet for every shortcut"), QStringLiteral("Show"), [this] {
                                         dismissThenRun(OpenSheetDelayMs, [] {
                                             NotificationCenter::instance().post(
                                                 QString(NotificationNames::OpenShortcuts));
                                         });
                                     }));
    m_advancedCard->addRow(
        actionRow(QStringLiteral("Report a bug"), QStringLiteral("Opens an email with system info pre-filled"),
                  QStringLiteral("Email"), [this] { dismissThenRun(ComposeMailDelayMs, &FeedbackMail::reportBug); }));
    m_advancedCard->addRow(actionRow(QStringLiteral("Request a feature"),
                                     QStringLiteral("Tell us what you'd like to see"), QStringLiteral("Email"),
                                     [this] { dismissThenRun(ComposeMailDelayMs, &FeedbackMail::requestFeature); }));
    m_advancedCard->addRow(actionRow(QStringLiteral("Diagnostic logs"),
                                     QStringLiteral("Last 24h of Quillmere entries \u2014 useful for support tickets"),
                                     QStringLiteral("Copy"), [] { copyDiagnosticLogs(); }));
    m_advancedCard->addRow(resetRow());
    stack->addWidget(m_advancedCard);
    return holder;
}

QWidget *SettingsView::footer()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Two symbols share one place; showSaveState shows exactly one of them, and both exist before
    // its first call below.
    m_savedSymbol = SheetStyle::symbol(QStringLiteral("checkmark.circle.fill"), 9, Theme::green(), row);
    m_unsavedSymbol = SheetStyle::symbol(QStringLiteral("exclamationmark.triangle.fill"), 9, Theme::orange(), row);
    m_saveState = SheetStyle::wrappingLabel(QString(), Theme::font(10), Theme::textFaint(), row);
    m_saveState->setObjectName(QStringLiteral("settingsSaveState"));
    layout->addWidget(m_savedSymbol, 0, Qt::AlignTop);
    layout->addWidget(m_unsavedSymbol, 0, Qt::AlignTop);
    layout->addWidget(m_saveState, 1);
    // The same version as About and the bug mail.
    const QString version =
        BundleInfo::text(BundleInfo::infoDictionary(), BundleInfo::VersionKey).value_or(QStringLiteral("?"));
    QLabel *versionLabel =
        SheetStyle::label(QStringLiteral("Quillmere v") + version, Theme::font(10), Theme::textFaint(), row);
    versionLabel->setObjectName(QStringLiteral("settingsVersion"));
    layout->addWidget(versionLabel, 0, Qt::AlignTop);
    showSaveState();
    connect(m_store, &SettingsStore::saveStateChanged, this, &SettingsView::showSaveState);
    return row;
}

void SettingsView::showSaveState()
{
    // Every change is written at once; the line says so only while it is true.
    const QString failure = m_store->failure();
    // An empty failure means the last write succeeded. The line shows only the failure's cause,
    // while the full failure text goes to the tooltip and to screen readers.
    const bool saved = failure.isEmpty();
    m_savedSymbol->setVisible(saved);
    m_unsavedSymbol->setVisible(!saved);
    m_saveState->setText(saved ? QStringLiteral("Changes saved automatically")
                               : QStringLiteral("Changes not saved: ") + m_store->failureCause());
    m_saveState->setToolTip(failure);
    m_saveState->setAccessibleDescription(failure);
}

void SettingsView::refresh(const QString &key)
{
    // Any switch with this key is updated; a key with no switch, such as the bookmarks, changes
    // nothing here.
    for (const auto &[switchKey, toggle] : std::as_const(m_switches)) {
        if (switchKey == key) {
            // Showing the stored value is no change by the user: a reset must leave the key absent.
            const QSignalBlocker quiet(toggle);
            toggle->setChecked(m_store->boolValue(key));
        }
    }
    if (key == DuplicateMinSizeKey) {
        showPickerValue(m_duplicatePicker, duplicateMinSize());
    } else if (key == CacheLifetimeKey) {
        showPickerValue(m_lifetimePicker, m_store->int64Value(CacheLifetimeKey));
    } else if (key == ShowAdvancedKey) {
        const bool shown = m_store->boolValue(ShowAdvancedKey);
        // The header's checked state is set with its signals blocked, so showing the stored value
        // does not write it back through toggled.
        m_advancedCard->setVisible(shown);
        {
            const QSignalBlocker quiet(m_advancedHeader);
            m_advancedHeader->setChecked(shown);
        }
        // The chevron points down while the card is open and right while it is closed.
        m_advancedHeader->setParts({
            PillButton::Part{shown ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 8, 0},
            PillButton::Part{QStringLiteral("wrench.and.screwdriver.fill"), 9, 2},
            PillButton::Part{},
        });
    }
}

void SettingsView::showPickerValue(QComboBox *picker, qint64 value)
{
    // A value that is none of the entries shows no entry and is left as it is.
    picker->setCurrentIndex(picker->findData(QVariant::fromValue(value)));
}

#include "moc_SettingsView.cpp"
