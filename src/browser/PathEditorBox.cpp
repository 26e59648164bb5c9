#include "PathEditorBox.h"

#include "browser/BrowserWidgets.h"
#include "browser/FileBrowserModel.h"
#include "browser/SymbolButton.h"
#include "foundation/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

PathEditorBox::PathEditorBox(FileBrowserModel *browser, QWidget *parent)
    : QWidget(parent)
    , m_browser(browser)
    , m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("pathEditor"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    row->addWidget(BrowserWidgets::symbol(QStringLiteral("text.cursor"), 11, Theme::blue(), this));

    m_field->setObjectName(QStringLiteral("pathField"));
    m_field->setFrame(false);
    m_field->setFont(Theme::monoFont11());
    // Room for a few characters, whatever the monospaced font: Qt's own minimum is its widest glyph, which
    // some monospaced fonts make far wider than a character.
    m_field->setMinimumWidth(QFontMetrics(m_field->font()).horizontalAdvance(QStringLiteral("00")) + 4);
    m_field->setPlaceholderText(QStringLiteral("Paste or type a path and press Enter..."));
    m_field->setAccessibleName(QStringLiteral("Path"));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; padding: 0; }")
                               .arg(Theme::textPrimary().name()));
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);

    SymbolButton::Look look;
    look.symbolSize = 11;
    look.fixedSize = QSize(14, 14);
    look.color = Theme::textFaint();
    m_cancel = new SymbolButton(QStringLiteral("xmark.circle.fill"), {}, look, this);
    m_cancel->setToolTip(QStringLiteral("Cancel (Esc)"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel path editor"));
    row->addWidget(m_cancel);

    connect(m_field, &QLineEdit::textEdited, m_browser, &FileBrowserModel::setPathInput);
    connect(m_field, &QLineEdit::returnPressed, m_browser, &FileBrowserModel::submitPath);
    connect(m_cancel, &QAbstractButton::clicked, m_browser, &FileBrowserModel::closePathEditor);
    connect(m_browser, &FileBrowserModel::pathEditorChanged, this, &PathEditorBox::sync);
    sync();
}

QColor PathEditorBox::borderColor() const
{
    QColor color = m_browser->pathError() ? Theme::red() : Theme::blue();
    color.setAlphaF(m_browser->pathError() ? 0.5f : 0.4f);
    return color;
}

void PathEditorBox::sync()
{
    // Filling the field from the model is no edit: setText() does not emit textEdited.
    if (m_field->text() != m_browser->pathInput())
        m_field->setText(m_browser->pathInput());
    update();
}

bool PathEditorBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // The field keeps the keyboard until the breadcrumb takes its place, which hands it on to a control there:
        // let go here, it would be lost.
        m_browser->cancelPathEditing();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PathEditorBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(borderColor(), 1));
    painter.setBrush(Theme::background());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

#include "moc_PathEditorBox.cpp"
