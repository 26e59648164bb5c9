/*
 * Builds the outcome row as a horizontal layout of a 14-pixel mark, the outcome text and a dismiss
 * pill, and fills it through setOutcome. The constructor leaves the mark and the text empty, so
 * the row shows no outcome until setOutcome is called. That call sets the icon, text, accessible
 * name and text colour together and reports the change to screen readers.
 */
#include "RunOutcomeRow.h"

#include "foundation/Announcement.h"
#include "foundation/DecorativeImage.h"
#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>

RunOutcomeRow::RunOutcomeRow(QWidget *parent)
    : QWidget(parent)
{
    // Heard as it appears, wherever the keyboard is.
    Announcement::makeAlert(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(6);
    m_mark = new QLabel(this);
    m_mark->setFixedSize(14, 14);
    DecorativeImage::mark(m_mark); // the text beside it says how the run went
    row->addWidget(m_mark);
    m_text = Labels::text({}, Theme::font(12), Theme::textMuted(), this);
    row->addWidget(m_text);
    row->addStretch(1);
    m_dismiss = new PillButton({}, this);
    m_dismiss->setParts({{QStringLiteral("xmark"), 11}});
    m_dismiss->setForeground(Theme::textFaint());
    m_dismiss->setPadding(QMargins(6, 6, 6, 6));
    m_dismiss->setToolTip(QStringLiteral("Dismiss"));
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    m_dismiss->setFocusPolicy(Qt::StrongFocus);
    // The pill only emits dismissed; hiding or removing the row is left to whatever connects to
    // it.
    connect(m_dismiss, &QAbstractButton::clicked, this, &RunOutcomeRow::dismissed);
    row->addWidget(m_dismiss);
}

void RunOutcomeRow::setOutcome(const QString &text, bool success)
{
    // The pixmap is drawn at the widget's current device pixel ratio, so the 14-pixel mark fills
    // its fixed size sharply on dense screens.
    m_mark->setPixmap(SymbolIcon::pixmap(success ? QStringLiteral("checkmark.circle.fill")
                                                 : QStringLiteral("xmark.circle.fill"),
                                         success ? Theme::green() : Theme::red(), 14, devicePixelRatioF()));
    m_text->setText(text);
    setAccessibleName(text);
    // Another outcome while it shows is heard too.
    Announcement::announceChange(this, text);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, success ? Theme::textMuted() : Theme::red());
    m_text->setPalette(palette);
}

QString RunOutcomeRow::text() const
{
    return m_text->text();
}

#include "moc_RunOutcomeRow.cpp"
