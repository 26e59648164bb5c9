/*
 * Builds a fixed-width dialog holding a spinner, a heading, an optional detail and a note, with
 * one Stop Waiting button. It keeps its height and accessible description in step with the detail
 * text. showProgress and showNotAnswering both go through setDetail, which rewrites the
 * description and refits the height. Every close, from the button, Escape or the close keys,
 * reaches closeEvent. closeEvent emits stopRequested unless dismiss set m_dismissing first.
 */
#include "WaitingForFinishView.h"

#include "foundation/ActivitySpinner.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "shell/SheetStyle.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

WaitingForFinishView::WaitingForFinishView(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("waitingForFinish"));
    setWindowTitle(QStringLiteral("Quillmere"));
    setAccessibleName(QStringLiteral("Waiting for Quillmere to finish"));
    // Without this, closing it as the last visible window could quit the application; the stop
    // goes out through stopRequested instead.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedWidth(Width);
    SheetStyle::fillBackground(this, Theme::background());

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(24, 22, 24, 20);
    root->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new ActivitySpinner(18, Theme::orange(), this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_heading = SheetStyle::wrappingLabel(QStringLiteral("Quillmere is finishing the earlier run"),
                                          Theme::font(15, QFont::DemiBold), Theme::textPrimary(), this);
    m_heading->setObjectName(QStringLiteral("heading"));
    texts->addWidget(m_heading);
    // Starts empty and hidden; setDetail shows it only once it has text.
    m_detail = SheetStyle::wrappingLabel({}, Theme::font(12), Theme::textSecondary(), this);
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->hide();
    texts->addWidget(m_detail);
    m_note = SheetStyle::wrappingLabel(QStringLiteral("Quillmere opens as soon as that run has ended."),
                                       Theme::font(12), Theme::textMuted(), this);
    m_note->setObjectName(QStringLiteral("note"));
    texts->addWidget(m_note);
    top->addLayout(texts, 1);
    root->addLayout(top);

    root->addSpacing(20);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_stop = new PillButton(QStringLiteral("Stop Waiting"), this);
    m_stop->setObjectName(QStringLiteral("stopWaiting"));
    m_stop->setFont(Theme::font(12, QFont::Medium));
    m_stop->setForeground(Theme::textPrimary());
    m_stop->setBackground(Theme::raised());
    m_stop->setBorder(Theme::border());
    m_stop->setHoverColors({}, Theme::hover());
    m_stop->setPadding(QMargins(14, 6, 14, 6));
    m_stop->setCornerRadius(6);
    m_stop->setToolTip(QStringLiteral("Stop waiting and leave Quillmere closed"));
    buttons->addWidget(m_stop);
    root->addLayout(buttons);
    connect(m_stop, &PillButton::clicked, this, &QWidget::close);
    // The one control: Space presses it as soon as the window opens.
    m_stop->setFocus();
    // The desktop's close keys stop the wait, as the button and Escape do.
    SheetStyle::addCloseKeys(this);

    // The first description leaves out the empty detail, the same text setDetail builds for an
    // empty detail.
    setAccessibleDescription(m_heading->text() + u'\n' + m_note->text());
    fitHeight();
}

void WaitingForFinishView::showProgress(const QStringList &lines)
{
    setDetail(lines.join(u'\n'));
}

void WaitingForFinishView::showNotAnswering()
{
    setDetail(QStringLiteral("It does not answer now: it may be waiting for a slow disk or network folder."));
}

void WaitingForFinishView::setDetail(const QString &text)
{
    // A repeated identical report returns here, so it causes no refit and no description-changed
    // event.
    if (text == m_detail->text())
        return;
    m_detail->setText(text);
    m_detail->setVisible(!text.isEmpty());
    QStringList description{m_heading->text()};
    if (!text.isEmpty())
        description.append(text);
    description.append(m_note->text());
    setAccessibleDescription(description.join(u'\n'));
    fitHeight();
    // The accessibility event is sent only while the window is shown; before that, the new
    // description is simply stored.
    if (isVisible()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void WaitingForFinishView::fitHeight()
{
    // The window grows with the lines it holds and never clips them.
    QLayout *root = layout();
    root->activate();
    // With word-wrapped labels, the height depends on the width, so it is asked for at the fixed
    // Width; otherwise the plain size hint is used.
    setFixedHeight(root->hasHeightForWidth() ? root->totalHeightForWidth(Width) : root->totalSizeHint().height());
}

void WaitingForFinishView::dismiss()
{
    // Set before close, so closeEvent does not emit stopRequested for this close.
    m_dismissing = true;
    close();
    // A hidden window would stay on the accessibility bus until the process ends.
    deleteLater();
}

void WaitingForFinishView::reject()
{
    // Going through close makes Escape reach closeEvent and emit stopRequested, as the button
    // does.
    close();
}

QString WaitingForFinishView::headingText() const
{
    return m_heading->text();
}

QString WaitingForFinishView::detailText() const
{
    return m_detail->text();
}

QString WaitingForFinishView::noteText() const
{
    return m_note->text();
}

void WaitingForFinishView::closeEvent(QCloseEvent *event)
{
    // Always accepted, so the window closes whatever the cause; only the flag decides whether the
    // close counts as the user's stop.
    event->accept();
    if (!m_dismissing)
        Q_EMIT stopRequested();
}

#include "moc_WaitingForFinishView.cpp"
