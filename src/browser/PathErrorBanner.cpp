/*
 * Draws the path-not-found band and keeps it in step with the FileBrowserModel. sync() runs once
 * at construction and again on each pathEditorChanged. It copies the model's pathError into the
 * middle-elided path label, the accessible name and the band's visibility. The dismiss button only
 * asks the model to drop the error; the band hides through a later sync() that finds no error.
 * paintEvent draws an opaque background with a faint red tint and a red rule along the bottom.
 */
#include "PathErrorBanner.h"

#include "browser/BrowserWidgets.h"
#include "browser/FileBrowserModel.h"
#include "browser/SymbolButton.h"
#include "foundation/Announcement.h"
#include "foundation/ElidedLabel.h"
#include "foundation/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
// Used by both the visible label and message(), so what is heard matches what is shown.
const QString NotFoundText = QStringLiteral("Path not found:");
}

PathErrorBanner::PathErrorBanner(FileBrowserModel *browser, QWidget *parent)
    : QWidget(parent)
    , m_browser(browser)
    , m_path(new ElidedLabel(QString(), Qt::ElideMiddle, this))
{
    m_path->setFont(Theme::monoFont11());
    m_path->setColor(Theme::textMuted());
    setObjectName(QStringLiteral("pathErrorBanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 7);
    row->setSpacing(6);
    row->addWidget(BrowserWidgets::symbol(QStringLiteral("exclamationmark.triangle.fill"), 11, Theme::red(), this));
    row->addWidget(BrowserWidgets::label(NotFoundText, Theme::font(11, QFont::DemiBold), Theme::textPrimary(), this));
    // Expanding, so the path takes the free width and is elided in the middle when it does not
    // fit.
    m_path->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(m_path, 1);

    SymbolButton::Look look;
    look.symbolSize = 10;
    look.fixedSize = QSize(18, 18);
    look.color = Theme::textFaint();
    m_dismiss = new SymbolButton(QStringLiteral("xmark"), {}, look, this);
    m_dismiss->setToolTip(QStringLiteral("Dismiss"));
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss error"));
    row->addWidget(m_dismiss);

    // Heard when it appears: the keyboard stays in the location field.
    Announcement::makeAlert(this);
    connect(m_dismiss, &QAbstractButton::clicked, m_browser, &FileBrowserModel::dismissPathError);
    connect(m_browser, &FileBrowserModel::pathEditorChanged, this, &PathErrorBanner::sync);
    sync();
}

QString PathErrorBanner::message() const
{
    // Built from the label's text: a label holding /nope gives "Path not found: /nope".
    return NotFoundText + u' ' + m_path->text();
}

void PathErrorBanner::sync()
{
    const std::optional<QString> error = m_browser->pathError();
    // With no error the label is emptied and the accessible name cleared, so nothing stale is left
    // to be read.
    m_path->setText(error.value_or(QString()));
    setAccessibleName(error ? message() : QString());
    setVisible(error.has_value());
    // Another path not found while it shows is heard too.
    Announcement::announceChange(this, accessibleName());
}

void PathErrorBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The opaque fill comes first, so the 8% red tint looks the same whatever lies behind. The
    // last pixel row then gets a 25% red rule.
    painter.fillRect(rect(), Theme::background());
    QColor tint = Theme::red();
    tint.setAlphaF(0.08f);
    painter.fillRect(rect(), tint);
    QColor line = Theme::red();
    line.setAlphaF(0.25f);
    painter.fillRect(QRect(0, height() - 1, width(), 1), line);
}

#include "moc_PathErrorBanner.cpp"
