/*
 * Shows the current folder as a strip of buttons inside a scroll area. The content widget holds a
 * row with the root button at index 0 and a stretch at the end, and rebuild() puts a chevron and a
 * name button for each path component between them whenever the model reports navigationChanged.
 * Event filters on the content and the viewport turn a left press on bare background into
 * emptyAreaClicked, and turn a wheel on the viewport into sideways scrolling. Two EdgeFade
 * overlays are children of the scroll area itself. placeFades() moves them over the viewport's
 * edges whenever the scroll bar's value or range changes or the bar is resized.
 */
#include "BreadcrumbBar.h"

#include "browser/BrowserWidgets.h"
#include "browser/FileBrowserModel.h"
#include "browser/SymbolButton.h"
#include "foundation/DisplayName.h"
#include "foundation/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// Used as the overlay's fixed width and again by placeFades() to place the right-hand fade against
// the viewport's right edge.
constexpr int FadeWidth = 14;

// A strip that blends the path into the toolbar's fill; clicks pass through it.
class EdgeFade : public QWidget
{
public:
    EdgeFade(bool towardsRight, QWidget *parent)
        : QWidget(parent)
        , m_towardsRight(towardsRight)
    {
        // Without this the overlay would take clicks meant for a folder button lying partly under
        // it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedWidth(FadeWidth);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The gradient spans the strip's width from left to right, so the two stops are its left
        // and right edges.
        QLinearGradient gradient(0, 0, width(), 0);
        QColor clear = Theme::surface();
        clear.setAlpha(0);
        // For a right fade the left edge is see-through and the right edge is opaque, so names
        // dissolve towards the bar's end; a left fade is the mirror image.
        gradient.setColorAt(m_towardsRight ? 0 : 1, clear);
        gradient.setColorAt(m_towardsRight ? 1 : 0, Theme::surface());
        QPainter(this).fillRect(rect(), gradient);
    }

private:
    bool m_towardsRight;
};

} // namespace

BreadcrumbBar::BreadcrumbBar(FileBrowserModel *browser, QWidget *parent)
    : QScrollArea(parent)
    , m_browser(browser)
    , m_content(new QWidget(this))
{
    setObjectName(QStringLiteral("breadcrumbBar"));
    // Tab visits the folder buttons inside; the strip scrolls to show the one with the focus.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Folder path"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is stretched to the viewport's width, so a short path keeps its trailing stretch
    // and sits at the left. Once the row needs more than that width, the scroll bar gets a range.
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The toolbar's own fill, under every part of the scroll area.
    BrowserWidgets::fill(this, Theme::surface());
    BrowserWidgets::fill(viewport(), Theme::surface());
    BrowserWidgets::fill(m_content, Theme::surface());
    // The text cursor over the bare strip goes with the press there that emits emptyAreaClicked.
    m_content->setCursor(Qt::IBeamCursor);

    m_row = new QHBoxLayout(m_content);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(2);

    SymbolButton::Look rootLook;
    rootLook.symbolSize = 11;
    rootLook.fixedSize = QSize(16, 22);
    rootLook.color = Theme::textMuted();
    m_root = new SymbolButton(QStringLiteral("externaldrive.fill"), {}, rootLook, m_content);
    m_root->setAccessibleName(QStringLiteral("Go to root"));
    connect(m_root, &QAbstractButton::clicked, this, [this] { m_browser->navigate(QStringLiteral("/"), true); });
    m_row->addWidget(m_root);
    // This stretch stays last: rebuild() inserts from index 1, between the root button and the
    // stretch.
    m_row->addStretch(1);
    setWidget(m_content);

    // Parented to the scroll area rather than to the content, so they stay put over the viewport
    // while the content scrolls under them.
    m_leftFade = new EdgeFade(false, this);
    m_rightFade = new EdgeFade(true, this);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &BreadcrumbBar::placeFades);
    // rangeChanged covers a path that grows or shrinks while the scroll value stays the same, such
    // as a rebuild at value 0.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &BreadcrumbBar::placeFades);

    // Both are watched, because bare background can belong to either widget. Presses on a button
    // go to that button and never reach these filters.
    m_content->installEventFilter(this);
    viewport()->installEventFilter(this);
    connect(m_browser, &FileBrowserModel::navigationChanged, this, &BreadcrumbBar::rebuild);
    // Builds the steps for the folder shown at construction; later folders arrive through
    // navigationChanged.
    rebuild();
}

QSize BreadcrumbBar::sizeHint() const
{
    // The height matches the root button's fixed 22 pixels and the fixed vertical size policy.
    return {200, 22};
}

QSize BreadcrumbBar::minimumSizeHint() const
{
    return {40, 22};
}

bool BreadcrumbBar::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the press, so only emptyAreaClicked reacts to it.
    if ((watched == m_content || watched == viewport()) && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Q_EMIT emptyAreaClicked();
        return true;
    }
    // A vertical wheel moves a long path sideways.
    if (watched == viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // Horizontal wheel movement wins; otherwise the vertical delta is used.
        const int delta = wheel->angleDelta().x() != 0 ? wheel->angleDelta().x() : wheel->angleDelta().y();
        QScrollBar *bar = horizontalScrollBar();
        // The delta is halved and subtracted: a notch of 120 upward moves 60 pixels towards the
        // root end. setValue clamps the result to the bar's range.
        bar->setValue(bar->value() - delta / 2);
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

void BreadcrumbBar::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The viewport's geometry has changed, so the fades must be placed again.
    placeFades();
}

void BreadcrumbBar::placeFades()
{
    // The viewport's geometry is in the scroll area's coordinates, the same coordinates as the
    // fades.
    const QRect area = viewport()->geometry();
    const QScrollBar *bar = horizontalScrollBar();
    m_leftFade->setGeometry(area.left(), area.top(), FadeWidth, area.height());
    // right() is the last pixel inside, hence the +1. For a viewport spanning x 0 to 199, the fade
    // starts at 186 and covers 186 to 199.
    m_rightFade->setGeometry(area.right() + 1 - FadeWidth, area.top(), FadeWidth, area.height());
    // Each fade shows only while content is hidden past its edge: the left one once the bar has
    // scrolled right, the right one until the bar reaches its maximum.
    m_leftFade->setVisible(bar->value() > bar->minimum());
    m_rightFade->setVisible(bar->value() < bar->maximum());
    // Raised so they paint above the viewport, which is also a child of the scroll area.
    m_leftFade->raise();
    m_rightFade->raise();
}

void BreadcrumbBar::rebuild()
{
    // Later: the click that led here may still be running in one of the buttons.
    for (QWidget *part : std::as_const(m_parts)) {
        m_row->removeWidget(part);
        // Hidden at once, so the old steps vanish before the deferred deletion runs.
        part->hide();
        part->deleteLater();
    }
    m_parts.clear();
    // m_segments holds a subset of m_parts, so those buttons are already queued for deletion
    // above.
    m_segments.clear();

    const QString current = m_browser->currentPath();
    // Index 0 is the root button, so the first chevron goes right after it and each pair pushes
    // the stretch further along.
    int at = 1;
    for (const FileBrowserModel::PathComponent &component : m_browser->pathComponents()) {
        QLabel *chevron = BrowserWidgets::symbol(QStringLiteral("chevron.right"), 9, Theme::textFaint(), m_content);
        m_row->insertWidget(at++, chevron);
        m_parts.append(chevron);

        SymbolButton::Look look;
        look.font = Theme::font(12);
        look.padding = QMargins(1, 3, 1, 3);
        // Only the component whose path equals the current folder gets the primary colour; the
        // others are muted.
        look.color = component.path == current ? Theme::textPrimary() : Theme::textMuted();
        auto *segment = new SymbolButton({}, DisplayName::of(component.name), look, m_content);
        // Copied so the lambda holds its own path for this button.
        const QString path = component.path;
        connect(segment, &QAbstractButton::clicked, this, [this, path] { m_browser->navigate(path, true); });
        m_row->insertWidget(at++, segment);
        m_parts.append(segment);
        // m_segments keeps only the name buttons, in root-first order, for segments() and for the
        // Tab order below.
        m_segments.append(segment);
        // New widgets join the end of the Tab chain: keep the path in order after the root button.
        QWidget::setTabOrder(m_segments.size() > 1 ? m_segments.at(m_segments.size() - 2) : m_root, segment);
    }
}

#include "moc_BreadcrumbBar.cpp"
