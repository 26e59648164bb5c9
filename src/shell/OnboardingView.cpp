/*
 * Builds and runs the first-run tour dialog: five pages in a stacked widget above a footer with
 * progress dots and Back, Skip and Next buttons. The constructor builds each page in turn, and
 * each page builder registers one title-and-text pair through addPageWords, so the index of a page
 * in m_pages matches its entry in m_pageWords. setStep is the one place where a step is applied:
 * it updates the buttons, the dots, the page shown, the completed setting and the spoken
 * announcement. The access page keeps its widgets as members, which refreshAccessPage rewrites
 * whenever the FDAService reports a change. The tour ends only through the onFinish callback,
 * called by Next on the last step or by Skip on the first.
 */
#include "OnboardingView.h"

#include "foundation/Announcement.h"
#include "foundation/DecorativeImage.h"
#include "foundation/FDAService.h"
#include "foundation/PageFocus.h"
#include "foundation/PillButton.h"
#include "foundation/SymbolBadge.h"
#include "foundation/Theme.h"
#include "platform/PlatformText.h"
#include "platform/SettingsStore.h"
#include "platform/SymbolIcon.h"
#include "shell/ProgressDots.h"
#include "shell/SheetStyle.h"
#include "shell/TesselMark.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Written true by setStep once the tour reaches the access step; nothing here ever writes it
// false.
const QString OnboardingCompletedKey = QStringLiteral("onboarding.completed");
// Wrapping width of the centred body text on the welcome and done pages, in pixels.
constexpr int TextColumnWidth = 420;

// The footer: card colour with a 1-pixel line along its top edge.
class FooterBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The surface fill comes first and the border goes over row 0 afterwards, so the fill does not
    // cover the line.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::surface());
        painter.fillRect(QRect(0, 0, width(), 1), Theme::border());
    }
};

// The rounded notice shown once access has been granted.
class NoticeBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(SheetStyle::withAlpha(Theme::green(), 0.4), 1));
        painter.setBrush(SheetStyle::withAlpha(Theme::green(), 0.10));
        // Inset by half a pixel so the 1-pixel antialiased pen lies on pixel centres inside the
        // widget and is not clipped at its edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
};

// Parses a portable key string such as "Ctrl+K" through QKeySequence and returns the text this
// platform shows for that shortcut.
QString shortcut(const char *keys)
{
    return PlatformText::shortcutText(QKeySequence(QString::fromLatin1(keys)));
}

QLabel *centredText(const QString &text, int size, QWidget *parent)
{
    QLabel *label = SheetStyle::wrappingLabel(text, Theme::font(size), Theme::textMuted(), parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Fixed, so the wrapped height is known before the page is laid out.
    label->setFixedWidth(TextColumnWidth);
    return label;
}

// A label whose text is painted with a blue-to-purple gradient rather than a flat colour.
QLabel *gradientTitle(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    const QFontMetrics metrics(font);
    // The size is fixed to the text's own advance plus two pixels, so the gradient below spans
    // exactly the painted text and does not stretch over free space.
    label->setFixedSize(metrics.horizontalAdvance(text) + 2, metrics.height());
    // Top-leading to bottom-trailing corner.
    QLinearGradient gradient(0, 0, label->width(), label->height());
    gradient.setColorAt(0, Theme::blue());
    gradient.setColorAt(1, Theme::purple());
    QPalette palette = label->palette();
    // The gradient brush replaces the text colour, and its coordinates are those of the label
    // itself.
    palette.setBrush(QPalette::WindowText, QBrush(gradient));
    label->setPalette(palette);
    return label;
}

} // namespace

// totalSteps is clamped to at least 1 so that last-step checks and "of N" announcements never work
// with zero or a negative count. FDAService is held by reference, and its changed signal is
// connected with this dialog as the receiver.
OnboardingView::OnboardingView(std::function<void()> onFinish, FDAService &fda, int totalSteps, int fdaStepIndex,
                               QWidget *parent)
    : QDialog(parent)
    , m_onFinish(std::move(onFinish))
    , m_fda(fda)
    , m_store(&SettingsStore::instance())
    , m_totalSteps(qMax(1, totalSteps))
    , m_fdaStepIndex(fdaStepIndex)
{
    QVBoxLayout *root = SheetStyle::setUpSheet(this, QStringLiteral("onboardingSheet"),
                                               QStringLiteral("Welcome to Quillmere"), SheetSize);

    // Pages are added in tour order; each builder call runs before the next addWidget, which keeps
    // the m_pageWords entries in the same order.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(pageFrame(welcomePage(), true));
    m_pages->addWidget(pageFrame(toolkitPage(), false));
    m_pages->addWidget(pageFrame(tipsPage(), false));
    m_pages->addWidget(pageFrame(accessPage(), false));
    m_pages->addWidget(pageFrame(donePage(), true));
    root->addWidget(m_pages, 1);
    // The footer creates m_dots, m_back, m_skip and m_next, so it must be built before setStep(0)
    // runs below.
    root->addWidget(footer());

    connect(&m_fda, &FDAService::changed, this, &OnboardingView::refreshAccessPage);
    // Runs once before the first step, so the access page has its title, icon and rows before it
    // can be shown.
    refreshAccessPage();
    setStep(0);
}

// On the last step, Next does not advance: it calls the finish callback, or does nothing if there
// is none. On any other step it moves one forward.
void OnboardingView::next()
{
    if (m_step == m_totalSteps - 1) {
        if (m_onFinish)
            m_onFinish();
        return;
    }
    setStep(m_step + 1);
}

// Does nothing on the first step, where the Back button is also hidden.
void OnboardingView::back()
{
    if (m_step >= 1)
        setStep(m_step - 1);
}

// Skip works only on the first step, the only step on which setStep shows the button.
void OnboardingView::skip()
{
    if (m_step < 1 && m_onFinish)
        m_onFinish();
}

// Reads isHidden rather than isVisible, so the result follows refreshAccessPage's last choice even
// while the access page or the dialog is not on screen.
bool OnboardingView::showsGrantedForm() const
{
    return !m_grantedRow->isHidden();
}

void OnboardingView::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is removed so that Enter on the numeric keypad counts as unmodified;
    // Shift+Return and similar combinations fall through.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        next();
        event->accept();
        return;
    }
    // The tour is left only through its own buttons: Escape does not close it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Other keys go to QWidget's handler rather than QDialog's, so QDialog's own default-button
    // and Escape handling never runs here.
    QWidget::keyPressEvent(event);
}

// setStep is called for every change of step, including the first step at construction. A call
// with the current step still refreshes every control but does not touch the setting or speak.
void OnboardingView::setStep(int step)
{
    const bool changed = step != m_step;
    // Back leaves the first page: the keyboard on it goes on to Next rather than to whatever follows it.
    if (step < 1 && m_back->hasFocus())
        m_next->setFocus(Qt::OtherFocusReason);
    m_step = step;
    // Reaching the access page counts as having seen the tour; going back never undoes it.
    if (changed && step >= m_fdaStepIndex)
        m_store->setBool(OnboardingCompletedKey, true);

    // The dots are passed the raw step, while the page index below is clamped to the pages that
    // exist.
    m_dots->setCurrent(step);
    // Back and Skip swap places: Skip is shown only on step 0, Back only after it.
    m_back->setVisible(step >= 1);
    m_skip->setVisible(step < 1);
    // With totalSteps 5, step 4 is the last: Next reads "Get Started" and loses its trailing
    // chevron part.
    const bool last = step == m_totalSteps - 1;
    m_next->setText(last ? QStringLiteral("Get Started") : QStringLiteral("Next"));
    // Kept equal to the visible text, so assistive tools read out "Get Started" on the last step.
    m_next->setAccessibleName(m_next->text());
    if (last)
        m_next->setParts({PillButton::Part{}});
    else
        m_next->setParts({PillButton::Part{}, PillButton::Part{QStringLiteral("chevron.right"), 11, 0}});
    // Once Next names what it does from the page shown: the keyboard on a control of the page turned goes to it.
    PageFocus::showStackPage(m_pages, qBound(0, step, m_pages->count() - 1), m_next);
    if (changed)
        Announcement::say(this, pageText(step));
}

// Builds the spoken summary of a step from the live label texts. For example, with step 3 of a
// five-step tour: "Step 4 of 5: " followed by the access title, a full stop, then the subtitle as
// refreshAccessPage last set them.
QString OnboardingView::pageText(int step) const
{
    // A step with no registered page words, such as a totalSteps larger than the page count, gives
    // an empty string.
    if (step < 0 || step >= m_pageWords.size())
        return {};
    const PageWords &words = m_pageWords.at(step);
    QStringList title;
    for (const QLabel *part : words.title)
        title.append(part->text());
    return QStringLiteral("Step %1 of %2: %3. %4")
        .arg(step + 1)
        .arg(m_totalSteps)
        .arg(title.join(u' '), words.text->text());
}

// Stores label pointers, not texts, so later text changes are picked up when pageText reads them.
void OnboardingView::addPageWords(const QList<QLabel *> &title, QLabel *text)
{
    m_pageWords.append({title, text});
}

// Called at construction and on every FDAService change signal, so the icon, texts and rows always
// reflect the service's current answers.
void OnboardingView::refreshAccessPage()
{
    // Granted during this run (a restart picks it up), granted from the start (nothing to do), or not.
    const bool grantedNow = m_fda.grantedAfterPrompt();
    // Checked only when the grant did not come from this run's prompt, so grantedNow always wins
    // over alreadyGranted.
    const bool alreadyGranted = !grantedNow && m_fda.hasFullDiskAccess();
    const bool granted = grantedNow || alreadyGranted;
    // The symbol pixmap is rendered at the application's pixel ratio, so it stays sharp on
    // high-density screens.
    const qreal ratio = qApp->devicePixelRatio();
    m_accessSymbol->setPixmap(
        SymbolIcon::pixmap(granted ? QStringLiteral("checkmark.shield.fill") : QStringLiteral("lock.shield.fill"),
                           granted ? Theme::green() : Theme::orange(), 20, ratio));
    m_accessTitle->setText(granted ? QStringLiteral("Full Disk Access enabled")
                                   : QStringLiteral("Grant Full Disk Access"));
    m_accessSubtitle->setText(
        grantedNow           ? QStringLiteral("Nice \u2014 Quillmere will use the new access after a restart. "
                                                        "Finish the tour first, we'll remind you.")
            : alreadyGranted ? QStringLiteral("Quillmere can already read the folders it scans. Nothing to do here.")
                             : QStringLiteral("Optional, but Quillmere can do a lot more with it turned on."));
    // The three cases end as: grantedNow shows only the restart notice, alreadyGranted shows
    // neither row, and not granted shows only the Open Settings row.
    m_askRow->setVisible(!granted);
    m_grantedRow->setVisible(grantedNow);
}

// Wraps a page's content between two equal stretches, which centres it vertically. The bottom
// margin is 0 because the footer follows directly.
QWidget *OnboardingView::pageFrame(QWidget *content, bool centred)
{
    auto *frame = new QWidget(this);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(40, 40, 40, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    content->setParent(frame);
    // Uncentred pages get no alignment, so their content takes the frame's full width and its rows
    // wrap within it.
    layout->addWidget(content, 0, centred ? Qt::AlignHCenter : Qt::Alignment());
    layout->addStretch(1);
    return frame;
}

// The logo, a two-part title ("Welcome to" plus the gradient name), and the body text.
QWidget *OnboardingView::welcomePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("welcomePage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *mark = new TesselMark(page);
    mark->setFixedSize(96, 96);
    column->addWidget(mark, 0, Qt::AlignHCenter);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    const QFont titleFont = Theme::font(26, QFont::Bold);
    titleRow->addStretch(1);
    QLabel *welcome = SheetStyle::label(QStringLiteral("Welcome to"), titleFont, Theme::textPrimary(), page);
    titleRow->addWidget(welcome);
    QLabel *name = gradientTitle(QStringLiteral("Quillmere"), titleFont, page);
    titleRow->addWidget(name);
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    QLabel *text = centredText(QStringLiteral("A file manager for %1 that helps you keep your disk organized, "
                                              "clean, and tidy.")
                                   .arg(PlatformText::osName()),
                               14, page);
    column->addWidget(text, 0, Qt::AlignHCenter);
    // Both title labels are registered, so pageText joins them with a space into one title.
    addPageWords({welcome, name}, text);
    return page;
}

// Builds a page's title block: an optional symbol beside the title, with the subtitle beneath. The
// passed labels are moved into the new block, and the title and subtitle are registered as this
// page's words.
QWidget *OnboardingView::heading(QLabel *symbol, QLabel *title, QLabel *subtitle, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    if (symbol) {
        symbol->setParent(block);
        titleRow->addWidget(symbol);
    }
    title->setParent(block);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    subtitle->setParent(block);
    column->addWidget(subtitle);
    // Each page built through heading must register nothing else, or the order of m_pageWords
    // would drift from the order of m_pages.
    addPageWords({title}, subtitle);
    return block;
}

// One feature line: a tinted symbol tile at the top left, with a bold title above a wrapping
// description that takes all the remaining width.
QWidget *OnboardingView::featureRow(const QString &symbol, const QColor &color, const QString &title,
                                    const QString &description, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *tile = new SymbolBadge(symbol, 32, 13, 7, row);
    tile->setColor(color, 0.15);
    // Aligned to the top so that a description wrapping onto more lines grows downward beside the
    // tile, not around it.
    layout->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(SheetStyle::label(title, Theme::font(13, QFont::DemiBold), Theme::textPrimary(), row));
    texts->addWidget(SheetStyle::wrappingLabel(description, Theme::font(11), Theme::textMuted(), row));
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    return row;
}

// One shortcut line: a fixed-width key chip on the left and a wrapping description beside it.
QWidget *OnboardingView::tipRow(const QString &keys, const QString &description, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QFont capFont = Theme::monoFont11();
    capFont.setWeight(QFont::DemiBold);
    QLabel *cap = SheetStyle::label(keys, capFont, Theme::blue(), row);
    cap->setObjectName(QStringLiteral("keyChip"));
    const QColor fill = SheetStyle::withAlpha(Theme::blue(), 0.12);
    // The chip's background is built from the components of the translucent blue, with alpha
    // passed as a fraction from alphaF.
    cap->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1, %2, %3, %4); border-radius: 5px;"
                                      " padding: 4px 8px; }")
                           .arg(fill.red())
                           .arg(fill.green())
                           .arg(fill.blue())
                           .arg(fill.alphaF()));
    // An 80-wide text box plus the padding on both sides.
    cap->setFixedWidth(80 + 16);
    layout->addWidget(cap, 0, Qt::AlignVCenter);
    // Centred on the chip: a one-line description sits level with the key, a wrapped one around it.
    QLabel *text = SheetStyle::wrappingLabel(description, Theme::font(12), Theme::textPrimary(), row);
    text->setObjectName(QStringLiteral("tipText"));
    // The label may be given more height than its lines take; its lines stay in the middle of it.
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(text, 1, Qt::AlignVCenter);
    return row;
}

// Static page of feature rows under a heading without a symbol; its heading supplies this step's
// announced words.
QWidget *OnboardingView::toolkitPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("toolkitPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(heading(
        nullptr,
        SheetStyle::label(QStringLiteral("Your toolkit"), Theme::font(22, QFont::Bold), Theme::textPrimary(), page),
        SheetStyle::wrappingLabel(QStringLiteral("Quillmere gives you everything to understand "
                                                 "and manage your disk."),
                                  Theme::font(13), Theme::textMuted(), page),
        page));
    auto *rows = new QVBoxLayout;
    rows->setSpacing(10);
    rows->addWidget(featureRow(QStringLiteral("square.grid.2x2"), Theme::blue(), QStringLiteral("Dashboard"),
                               QStringLiteral("See your disk at a glance \u2014 storage breakdown, largest folders, "
                                              "top duplicates"),
                               page));
    rows->addWidget(featureRow(QStringLiteral("doc.on.doc.fill"), Theme::purple(), QStringLiteral("Duplicate Finder"),
                               QStringLiteral("Hash-based scan with per-group keep/delete, minimum size filter, and "
                                              "ignore paths"),
                               page));
    rows->addWidget(featureRow(QStringLiteral("sparkles"), Theme::orange(), QStringLiteral("Smart Cleanup"),
                               QStringLiteral("Safely remove caches, logs, and temp files. Downloads/Trash require "
                                              "review"),
                               page));
    rows->addWidget(featureRow(QStringLiteral("folder.badge.gearshape"), Theme::green(),
                               QStringLiteral("File Organizer"),
                               QStringLiteral("Rule-based auto-sort by extension, name, size, or date \u2014 with live "
                                              "preview"),
                               page));
    rows->addWidget(featureRow(QStringLiteral("app.badge.checkmark"), Theme::red(), QStringLiteral("App Manager"),
                               QStringLiteral("Complete uninstall including ghost files left behind by apps"), page));
    column->addLayout(rows);
    return page;
}

// The shortcut texts are produced by shortcut(), so each chip shows the platform's own spelling of
// the keys.
QWidget *OnboardingView::tipsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tipsPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(
        heading(SheetStyle::symbol(QStringLiteral("lightbulb.fill"), 20, Theme::orange(), page),
                SheetStyle::label(QStringLiteral("Pro tips"), Theme::font(22, QFont::Bold), Theme::textPrimary(), page),
                SheetStyle::wrappingLabel(QStringLiteral("A few shortcuts that will make you feel right "
                                                         "at home."),
                                          Theme::font(13), Theme::textMuted(), page),
                page));
    auto *rows = new QVBoxLayout;
    rows->setSpacing(10);
    rows->addWidget(tipRow(QStringLiteral("Right-click"),
                           QStringLiteral("Any file or folder shows actions: open, reveal, copy path, delete"), page));
    // The chip text is already platform-formatted; the description names the action the key
    // performs.
    rows->addWidget(tipRow(shortcut("Ctrl+K"), QStringLiteral("Jump to the Search tab from anywhere"), page));
    rows->addWidget(tipRow(shortcut("Ctrl+,"), QStringLiteral("Open Settings"), page));
    rows->addWidget(
        tipRow(shortcut("Ctrl+L"), QStringLiteral("In the File Browser: paste a path to jump to any folder"), page));
    rows->addWidget(tipRow(shortcut("Ctrl+Q"), QStringLiteral("Quit Quillmere"), page));
    column->addLayout(rows);
    return page;
}

// Builds the access page from member widgets that refreshAccessPage fills in. The title and
// subtitle start empty until the constructor's first refresh sets them.
QWidget *OnboardingView::accessPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("accessPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Marked as decorative, since the title beside it already states the same status in words.
    m_accessSymbol = new QLabel(page);
    m_accessSymbol->setFixedSize(20, 20);
    DecorativeImage::mark(m_accessSymbol);
    m_accessTitle = SheetStyle::label({}, Theme::font(22, QFont::Bold), Theme::textPrimary(), page);
    m_accessTitle->setObjectName(QStringLiteral("accessTitle"));
    m_accessSubtitle = SheetStyle::wrappingLabel({}, Theme::font(13), Theme::textMuted(), page);
    // The access heading registers m_accessTitle and m_accessSubtitle, so the announcement of this
    // step reads whatever the latest refresh wrote.
    column->addWidget(heading(m_accessSymbol, m_accessTitle, m_accessSubtitle, page));

    auto *rows = new QVBoxLayout;
    rows->setSpacing(10);
    rows->addWidget(featureRow(QStringLiteral("magnifyingglass"), Theme::purple(), QStringLiteral("Hidden duplicates"),
                               QStringLiteral("Find duplicate files inside Mail, Safari, and app data folders"), page));
    rows->addWidget(featureRow(QStringLiteral("chart.bar.fill"), Theme::blue(), QStringLiteral("Accurate totals"),
                               QStringLiteral("Disk-usage numbers stay correct \u2014 no silent gaps from skipped "
                                              "folders"),
                               page));
    rows->addWidget(featureRow(QStringLiteral("ghost"), Theme::orange(), QStringLiteral("Ghost-file detection"),
                               QStringLiteral("Spot leftover files from apps you've already uninstalled"), page));
    column->addLayout(rows);

    auto *action = new QWidget(page);
    auto *actionLayout = new QVBoxLayout(action);
    actionLayout->setContentsMargins(0, 4, 0, 0);
    actionLayout->setSpacing(0);

    // Shown only while access is not granted. Its button asks the service to open the system pane;
    // any resulting change comes back through the service's changed signal.
    m_askRow = new QWidget(action);
    auto *ask = new QHBoxLayout(m_askRow);
    ask->setContentsMargins(0, 0, 0, 0);
    ask->setSpacing(10);
    const QString settingsName = PlatformText::systemSettingsName();
    m_openSettings = new PillButton(QStringLiteral("Open ") + settingsName, m_askRow);
    m_openSettings->setObjectName(QStringLiteral("openSystemSettings"));
    m_openSettings->setParts(
        {PillButton::Part{QStringLiteral("arrow.up.forward.app.fill"), 11, 0}, PillButton::Part{}});
    m_openSettings->setSpacing(6);
    m_openSettings->setFont(Theme::font(12, QFont::DemiBold));
    m_openSettings->setForeground(Qt::white);
    m_openSettings->setBackground(Theme::orange());
    m_openSettings->setCornerRadius(6);
    m_openSettings->setPadding(QMargins(14, 7, 14, 7));
    connect(m_openSettings, &PillButton::clicked, this, [this] { m_fda.openFullDiskAccessSettings(); });
    ask->addWidget(m_openSettings);
    QLabel *hint =
        SheetStyle::wrappingLabel(QStringLiteral("Find Quillmere under ") + PlatformText::fullDiskAccessPaneName(),
                                  Theme::font(11), Theme::textFaint(), m_askRow);
    ask->addWidget(hint, 1);
    actionLayout->addWidget(m_askRow);

    // Shown only when access was granted during this run, telling the user that a restart follows
    // the tour.
    m_grantedRow = new NoticeBox(action);
    m_grantedRow->setObjectName(QStringLiteral("grantedNotice"));
    auto *notice = new QHBoxLayout(m_grantedRow);
    notice->setContentsMargins(12, 8, 12, 8);
    notice->setSpacing(8);
    notice->addWidget(SheetStyle::symbol(QStringLiteral("checkmark.circle.fill"), 12, Theme::green(), m_grantedRow));
    notice->addWidget(SheetStyle::label(QStringLiteral("Quillmere will restart after you finish the tour."),
                                        Theme::font(12, QFont::Medium), Theme::green(), m_grantedRow));
    notice->addStretch(1);
    actionLayout->addWidget(m_grantedRow);
    column->addWidget(action);
    return page;
}

// Final page: badge, title and centred text; reaching it turns Next into "Get Started".
QWidget *OnboardingView::donePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("donePage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *badge = new SymbolBadge(QStringLiteral("checkmark.circle.fill"), 96, 56, -1, page);
    badge->setColor(Theme::green(), 0.15);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    QLabel *title =
        SheetStyle::label(QStringLiteral("You're all set"), Theme::font(26, QFont::Bold), Theme::textPrimary(), page);
    column->addWidget(title, 0, Qt::AlignHCenter);
    QLabel *text = centredText(QStringLiteral("Start with the Dashboard to see your disk at a glance. You can "
                                              "always reopen this tour from Settings \u2192 Advanced."),
                               13, page);
    column->addWidget(text, 0, Qt::AlignHCenter);
    addPageWords({title}, text);
    return page;
}

// Builds the footer and assigns the m_dots, m_back, m_skip and m_next members that setStep relies
// on.
QWidget *OnboardingView::footer()
{
    auto *bar = new FooterBar(this);
    bar->setObjectName(QStringLiteral("tourFooter"));
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(24, 18, 24, 18);
    column->setSpacing(14);
    // Created with the clamped step count, so the number of dots matches the "of N" in the
    // announcements rather than the number of pages.
    m_dots = new ProgressDots(m_totalSteps, bar);
    column->addWidget(m_dots, 0, Qt::AlignHCenter);

    auto *row = new QHBoxLayout;
    // Back's chevron comes before its text, the reverse of Next's arrangement on the steps before
    // the last.
    m_back = new PillButton(QStringLiteral("Back"), bar);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setParts({PillButton::Part{QStringLiteral("chevron.left"), 11, 0}, PillButton::Part{}});
    m_back->setFont(Theme::font(12, QFont::Medium));
    m_back->setForeground(Theme::textMuted());
    m_back->setPadding(QMargins(14, 8, 14, 8));
    connect(m_back, &PillButton::clicked, this, &OnboardingView::back);
    row->addWidget(m_back);

    m_skip = new PillButton(QStringLiteral("Skip"), bar);
    m_skip->setObjectName(QStringLiteral("skipButton"));
    m_skip->setFont(Theme::font(12, QFont::Medium));
    m_skip->setForeground(Theme::textFaint());
    m_skip->setPadding(QMargins(14, 8, 14, 8));
    connect(m_skip, &PillButton::clicked, this, &OnboardingView::skip);
    row->addWidget(m_skip);
    row->addStretch(1);

    m_next = new PillButton(QStringLiteral("Next"), bar);
    m_next->setObjectName(QStringLiteral("nextButton"));
    m_next->setFont(Theme::font(12, QFont::DemiBold));
    m_next->setForeground(Qt::white);
    m_next->setBackground(Theme::blue());
    m_next->setCornerRadius(7);
    m_next->setPadding(QMargins(16, 8, 16, 8));
    connect(m_next, &PillButton::clicked, this, &OnboardingView::next);
    row->addWidget(m_next);
    column->addLayout(row);
    return bar;
}

#include "moc_OnboardingView.cpp"
