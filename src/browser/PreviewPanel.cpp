/*
 * Builds the preview panel's body anew from the FileBrowserModel's selection each time rebuild()
 * runs. A single item gets a name header, a content preview (scaled image, text excerpt or large
 * symbol), an info grid and a reveal button. No selected item gets a placeholder when at most one
 * path is selected, and a count with a total size when more are. Images come from an
 * ImagePreviewLoader: a build starts the load and shows a spinner, and onImageLoaded() stores the
 * result and rebuilds if that file is still selected. While hidden with preview off, rebuilds wait
 * in m_dirty for showEvent; the m_ title, symbol, info rows and content kind record the last build
 * for the getters.
 */
#include "PreviewPanel.h"

#include "browser/BrowserWidgets.h"
#include "browser/FileBrowserModel.h"
#include "browser/FileItemIcon.h"
#include "browser/FileItemTexts.h"
#include "browser/ImagePreviewLoader.h"
#include "browser/PreviewBox.h"
#include "browser/SymbolButton.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/DisplayLocale.h"
#include "foundation/DisplayName.h"
#include "foundation/ElidedLabel.h"
#include "foundation/FileSystemService.h"
#include "foundation/FormatBytes.h"
#include "foundation/Theme.h"
#include "platform/PlatformText.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVBoxLayout>


namespace {

constexpr int LargeSymbolSize = 64;
// Height of the large symbol's box, also given to the image spinner's row so both take the same
// space.
constexpr int LargeSymbolBox = 120;
constexpr int TextBoxMargin = 8;
constexpr int InfoLabelWidth = 80;

// How tall the text box must be for text, up to the most it may take.
int textHeight(const QString &text, const QFont &font, int width, int limit)
{
    // Estimates wrapped lines from the width of "x", counting each source line as at least one. It
    // returns limit as soon as the lines exceed it. For example, width 264 and an "x" 7 wide give
    // 37 characters per line, so a 100-character line takes 3 lines.
    const QFontMetrics metrics(font);
    const int perLine = std::max(1, width / std::max(1, metrics.horizontalAdvance(u'x')));
    int lines = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        lines += std::max<qsizetype>(1, (line.size() + perLine - 1) / perLine);
        if (lines * metrics.lineSpacing() > limit)
            return limit;
    }
    // The 8 of padding is added only below the limit; min keeps the result at most limit.
    return std::min(limit, lines * metrics.lineSpacing() + 8);
}

} // namespace

const QStringList &PreviewPanel::imageExtensions()
{
    // Matched against the lowercased extension, so entries are lowercase and have no dot.
    static const QStringList extensions{"jpg", "jpeg", "png", "gif", "heic", "webp", "tiff", "bmp", "svg"};
    return extensions;
}

const QStringList &PreviewPanel::textExtensions()
{
    static const QStringList extensions{
        "txt",  "md",   "json", "xml",   "yaml", "yml",  "js",        "ts",  "py",      "rb",   "go",    "rs",
        "java", "swift", "c",   "cpp",   "h",    "hpp",  "html",      "css", "scss",    "sh",   "bash",  "zsh",
        "log",  "cfg",  "conf", "ini",   "toml", "sql",  "csv",       "gitignore", "env", "lock", "plist", "strings",
        "kt",   "dart", "vue",  "jsx",   "tsx",  "m",    "mm",        "lua", "pl",      "php",  "r",     "scala"};
    return extensions;
}

QString PreviewPanel::dateTimeText(const QDateTime &date)
{
    const QLocale locale = DisplayLocale::current();
    // The long date without its weekday and with short month names: the medium style ("Jan 5, 2024").
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Removes a four-letter weekday field and any comma or dot and spaces after it, so "dddd, MMMM
    // d, yyyy" becomes "MMMM d, yyyy".
    format.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    // The full month name becomes the short one: "MMM d, yyyy".
    format.replace(QRegularExpression(QStringLiteral("M{4}")), QStringLiteral("MMM"));
    // Converted to local time whatever zone the value carries, before date and time are formatted
    // separately.
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), format.trimmed()) + QStringLiteral(", ")
        + locale.toString(local.time(), QLocale::ShortFormat);
}

PreviewPanel::PreviewPanel(FileBrowserModel *browser, QWidget *parent)
    : QScrollArea(parent)
    , m_browser(browser)
    , m_loader(new ImagePreviewLoader(this))
{
    setObjectName(QStringLiteral("previewPanel"));
    // Reached by Tab, so the arrows scroll a long preview.
    setAccessibleName(QStringLiteral("Preview"));
    setFixedWidth(Width);
    setFrameShape(QFrame::NoFrame);
    // Resizable with the horizontal bar off: the body follows the panel's fixed width and scrolls
    // only vertically.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BrowserWidgets::fill(this, Theme::surface());
    BrowserWidgets::fill(viewport(), Theme::surface());
    BrowserWidgets::styleScrollBars(this);

    connect(m_loader, &ImagePreviewLoader::loaded, this, &PreviewPanel::onImageLoaded);
    // Selection and listing changes always rebuild; item changes rebuild only when the changed
    // path is selected.
    connect(m_browser, &FileBrowserModel::selectionChanged, this, &PreviewPanel::rebuild);
    connect(m_browser, &FileBrowserModel::listingChanged, this, &PreviewPanel::rebuild);
    connect(m_browser, &FileBrowserModel::folderSizeChanged, this, &PreviewPanel::onFolderSizeChanged);
    connect(m_browser, &FileBrowserModel::itemChanged, this, [this](const QString &path) {
        if (m_browser->selected().contains(path))
            rebuild();
    });
    // Builds once now, or only marks the panel dirty if it is hidden and preview is off.
    rebuild();
}

QString PreviewPanel::previewText() const
{
    // m_text is null unless the last build showed a text preview.
    return m_text ? m_text->toPlainText() : QString();
}

QImage PreviewPanel::previewImage() const
{
    // m_image can outlive the build that used it, so it counts only while the content is
    // Content::Image.
    return m_content == Content::Image ? m_image : QImage();
}

QString PreviewPanel::infoValue(const QString &label) const
{
    for (const auto &[name, value] : m_infoRows) {
        if (name == label)
            return value;
    }
    return {};
}

QSize PreviewPanel::imageBox() const
{
    // The panel width minus both margins, by MaxImageHeight: the most an image or text box may
    // take.
    return {Width - 2 * Margin, MaxImageHeight};
}

void PreviewPanel::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // Catches up on a rebuild that was skipped while the panel was hidden.
    if (m_dirty)
        rebuild();
}

void PreviewPanel::onFolderSizeChanged(const QString &path)
{
    // Only a size the panel shows: the selected folder's row, or a total it is part of.
    const QSet<QString> selected = m_browser->selected();
    // A single selected folder rebuilds only once its size is known, since only then does it get a
    // Size row. With two or more selected, any member's size changes the total, so it always
    // rebuilds.
    if (selected.contains(path) && (selected.size() >= 2 || m_browser->folderSize(path)))
        rebuild();
}

void PreviewPanel::onImageLoaded(const QString &path, const QImage &image)
{
    // Kept as the last result even if the selection has moved. A later build for the same path
    // then shows it without loading again.
    m_imagePath = path;
    m_image = image;
    m_imageDone = true;
    const std::optional<FileItem> item = m_browser->selectedItem();
    if (item && item->path == path)
        rebuild();
}

void PreviewPanel::rebuild()
{
    // Skipped only when the panel is hidden and preview is off; m_dirty makes showEvent rebuild
    // later.
    if (!isVisible() && !m_browser->showPreview()) {
        m_dirty = true;
        return;
    }
    m_dirty = false;
    // The recorded texts and widget pointers are reset first, because their widgets go away with
    // the old body.
    m_infoRows.clear();
    m_symbol.clear();
    m_title.clear();
    m_subtitle.clear();
    m_reveal = nullptr;
    m_text = nullptr;

    // Later: a click inside the old body may have led here.
    if (QWidget *old = takeWidget()) {
        // Hidden at once so it is not drawn while it waits for deletion.
        old->hide();
        old->deleteLater();
    }
    auto *body = new QWidget(this);
    BrowserWidgets::fill(body, Theme::surface());
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(Margin, Margin, Margin, Margin);
    column->setSpacing(16);

    const std::optional<FileItem> item = m_browser->selectedItem();
    // A load for an image that is no longer selected is cancelled; one for the still-selected
    // image keeps running.
    if (m_loader->isLoading() && (!item || item->path != m_imagePath))
        m_loader->cancel();
    // One selected item gets its preview. Without one, zero or one selected path gets the
    // placeholder, and more get the summary.
    if (item)
        addItemPreview(column, *item);
    else if (m_browser->selected().size() <= 1)
        addPlaceholder(column);
    else
        addSummary(column);
    column->addStretch(1);
    setWidget(body);
    Q_EMIT contentChanged();
}

void PreviewPanel::addItemPreview(QVBoxLayout *column, const FileItem &item)
{
    const int width = Width - 2 * Margin;
    QWidget *parent = column->parentWidget();

    auto *header = new QVBoxLayout;
    header->setSpacing(4);
    const QFont nameFont = Theme::font(14, QFont::Bold);
    // Wrapped at the width only: a line break in the name itself shows as a mark.
    m_title = DisplayName::of(item.name);
    // At most two elided lines at the width; the full name stays in the tooltip and accessible
    // name.
    QLabel *name = BrowserWidgets::label(BrowserWidgets::elidedLines(m_title, nameFont, width, 2).join(u'\n'),
                                         nameFont, Theme::textPrimary(), parent);
    name->setObjectName(QStringLiteral("previewName"));
    name->setToolTip(m_title);
    name->setAccessibleName(m_title);
    header->addWidget(name);
    auto *folder = new ElidedLabel(QString(), Qt::ElideMiddle, parent);
    folder->setFont(Theme::monoFont10());
    folder->setColor(Theme::textFaint());
    folder->setObjectName(QStringLiteral("previewFolder"));
    folder->setText(FileBrowserModel::parentPath(item.path));
    header->addWidget(folder);
    column->addLayout(header);

    addContentPreview(column, item);
    addInfoRows(column, item);

    SymbolButton::Look look;
    look.symbolSize = 11;
    look.font = Theme::font(12, QFont::Medium);
    look.spacing = 6;
    look.padding = QMargins(8, 8, 8, 8);
    look.radius = 6;
    look.color = QColor(Qt::white);
    look.background = Theme::blue();
    const QString reveal = QStringLiteral("Reveal in ") + PlatformText::fileManagerName();
    m_reveal = new SymbolButton(QStringLiteral("arrow.up.right.square"), reveal, look, parent);
    m_reveal->setObjectName(QStringLiteral("revealButton"));
    m_reveal->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The lambda holds its own copy of the item, so the button reveals this item whatever the
    // selection becomes.
    connect(m_reveal, &QAbstractButton::clicked, this, [item] { FileBrowserModel::revealInFinder(item); });
    column->addWidget(m_reveal);
}

void PreviewPanel::addContentPreview(QVBoxLayout *column, const FileItem &item)
{
    QWidget *parent = column->parentWidget();
    const QString ext = item.ext.toLower();
    // Images have three states. A finished result for this path shows the image, or the symbol if
    // loading gave a null image. Otherwise a load starts, unless one for this path is already
    // running, and a spinner shows meanwhile.
    if (!item.isDirectory && imageExtensions().contains(ext)) {
        if (m_imagePath == item.path && m_imageDone) {
            if (m_image.isNull()) {
                addLargeSymbol(column, item);
                return;
            }
            auto *box = new PreviewBox(parent);
            box->setObjectName(QStringLiteral("previewImage"));
            box->setImage(m_image, imageBox());
            column->addWidget(box, 0, Qt::AlignHCenter);
            m_content = Content::Image;
            return;
        }
        // Starting a new load resets the stored result, so a stale image for another path cannot
        // be shown as done.
        if (!m_loader->isLoading() || m_imagePath != item.path) {
            m_imagePath = item.path;
            m_image = QImage();
            m_imageDone = false;
            // Requested in device pixels so the image stays sharp on dense screens; a ratio of 2
            // doubles the box.
            m_loader->load(item.path, imageBox() * devicePixelRatioF());
        }
        auto *waiting = new QWidget(parent);
        waiting->setFixedHeight(LargeSymbolBox);
        auto *centre = new QHBoxLayout(waiting);
        centre->addWidget(new ActivitySpinner(16, Theme::textFaint(), waiting), 0, Qt::AlignCenter);
        column->addWidget(waiting);
        m_content = Content::LoadingImage;
        return;
    }
    if (!item.isDirectory && textExtensions().contains(ext)) {
        // Only the first TextPreviewBytes are read; when no text comes back, the large symbol is
        // shown instead.
        const std::optional<QString> text = FileSystemService::shared().readTextPreview(item.path, TextPreviewBytes);
        if (!text) {
            addLargeSymbol(column, item);
            return;
        }
        auto *box = new PreviewBox(parent);
        box->setObjectName(QStringLiteral("previewTextBox"));
        auto *inside = new QVBoxLayout(box);
        inside->setContentsMargins(TextBoxMargin, TextBoxMargin, TextBoxMargin, TextBoxMargin);
        auto *view = new QPlainTextEdit(box);
        view->setObjectName(QStringLiteral("previewText"));
        view->setReadOnly(true);
        view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        view->setFrameShape(QFrame::NoFrame);
        view->setFont(Theme::monoFont11());
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; }")
                                .arg(Theme::textSecondary().name()));
        view->document()->setDocumentMargin(0);
        BrowserWidgets::styleScrollBars(view);
        view->setPlainText(*text);
        // The text's width inside both the panel margins and the box's own margins.
        const int innerWidth = Width - 2 * Margin - 2 * TextBoxMargin;
        // At least one line high and at most MaxImageHeight; longer text scrolls inside the view.
        view->setFixedHeight(std::max(QFontMetrics(Theme::monoFont11()).lineSpacing(),
                                      textHeight(*text, Theme::monoFont11(), innerWidth, MaxImageHeight)));
        inside->addWidget(view);
        m_text = view;
        column->addWidget(box);
        m_content = Content::Text;
        return;
    }
    addLargeSymbol(column, item);
}

void PreviewPanel::addLargeSymbol(QVBoxLayout *column, const FileItem &item)
{
    // Recorded so the symbol shown can be read back after the build.
    m_symbol = FileItemIcon::icon(item);
    QLabel *symbol = BrowserWidgets::symbol(m_symbol, LargeSymbolSize, FileItemIcon::iconColor(item), column->parentWidget());
    symbol->setObjectName(QStringLiteral("previewSymbol"));
    symbol->setFixedHeight(LargeSymbolBox);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    m_content = Content::Symbol;
}

void PreviewPanel::addInfoRows(QVBoxLayout *column, const FileItem &item)
{
    m_infoRows.append({QStringLiteral("Kind"), FileItemTexts::kindName(item)});
    if (!item.isDirectory) {
        // Files show a rounded and an exact size. Folders show one only once measured; otherwise
        // there is no Size row at all.
        m_infoRows.append({QStringLiteral("Size"), formatBytes(item.size) + QStringLiteral("  (")
                                                       + FileItemTexts::exactByteCount(item.size) + u')'});
    } else if (const std::optional<qint64> size = m_browser->folderSize(item.path)) {
        m_infoRows.append({QStringLiteral("Size"), formatBytes(*size)});
    }
    m_infoRows.append({QStringLiteral("Modified"), dateTimeText(item.modified)});
    m_infoRows.append({QStringLiteral("Created"), dateTimeText(item.created)});
    m_infoRows.append({QStringLiteral("Extension"),
                       item.ext.isEmpty() ? QStringLiteral("\u2014") : u'.' + DisplayName::of(item.ext)});
    // Hidden by the item's flag or by a name that starts with a dot.
    const bool hidden = item.isHidden || item.name.startsWith(u'.');
    m_infoRows.append({QStringLiteral("Visibility"), hidden ? QStringLiteral("Hidden") : QStringLiteral("Visible")});

    auto *box = new PreviewBox(column->parentWidget());
    box->setObjectName(QStringLiteral("previewInfo"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setVerticalSpacing(8);
    grid->setHorizontalSpacing(8);
    // Column 1 takes the spare width, so values wrap there while labels keep InfoLabelWidth.
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const auto &[label, value] : std::as_const(m_infoRows)) {
        QLabel *name = BrowserWidgets::label(label, Theme::font(10, QFont::DemiBold), Theme::textFaint(), box);
        name->setFixedWidth(InfoLabelWidth);
        QLabel *text = BrowserWidgets::label(value, Theme::font(11), Theme::textPrimary(), box);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(text, row, 1, Qt::AlignTop);
        ++row;
    }
    column->addWidget(box);
}

void PreviewPanel::addPlaceholder(QVBoxLayout *column)
{
    m_content = Content::Placeholder;
    m_symbol = QStringLiteral("doc.text.magnifyingglass");
    m_title = QStringLiteral("Select a file to preview");
    QWidget *parent = column->parentWidget();
    auto *stack = new QVBoxLayout;
    stack->setSpacing(12);
    // 60 of space above lowers the placeholder in the panel.
    stack->addSpacing(60);
    stack->addWidget(BrowserWidgets::symbol(m_symbol, 32, Theme::textFaint(), parent), 0, Qt::AlignHCenter);
    QLabel *text = BrowserWidgets::label(m_title, Theme::font(12), Theme::textMuted(), parent);
    text->setAlignment(Qt::AlignHCenter);
    stack->addWidget(text);
    column->addLayout(stack);
}

void PreviewPanel::addSummary(QVBoxLayout *column)
{
    m_content = Content::Summary;
    // Three selected items give "3 items selected".
    m_title = QString::number(m_browser->selected().size()) + QStringLiteral(" items selected");
    m_subtitle = QStringLiteral("Total size: ") + formatBytes(m_browser->selectedTotalSize());
    QWidget *parent = column->parentWidget();
    auto *stack = new QVBoxLayout;
    stack->setSpacing(10);
    stack->addWidget(BrowserWidgets::label(m_title, Theme::font(14, QFont::Bold), Theme::textPrimary(), parent));
    stack->addWidget(BrowserWidgets::label(m_subtitle, Theme::font(12), Theme::textMuted(), parent));
    column->addLayout(stack);
}

#include "moc_PreviewPanel.cpp"
