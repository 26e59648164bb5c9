#include "RunRefusalLine.h"

#include "foundation/Announcement.h"
#include "foundation/FileRun.h"
#include "foundation/FocusRing.h"
#include "foundation/RunTracker.h"
#include "foundation/Theme.h"

#include <QPainter>

RunRefusalLine::RunRefusalLine(const FileRun &run, const QString &again, QWidget *parent)
    : QLabel(parent)
    , m_run(run)
    , m_again(again)
{
    setObjectName(QStringLiteral("runRefusal"));
    setFont(Theme::font(12));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setContentsMargins(16, 8, 16, 0);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, Theme::red());
    setPalette(colors);
    // Heard when it appears: the start that it answers did nothing else to hear.
    Announcement::makeAlert(this);
    // The run named ends, or another start of this run is asked for: the line follows.
    connect(&RunTracker::shared(), &RunTracker::changed, this, &RunRefusalLine::refresh);
    setVisible(false);
    refresh();
}

void RunRefusalLine::refresh()
{
    const QString line = m_run.refusalLine(m_again);
    if (line == text())
        return;
    const bool was = isRefusing();
    setText(line);
    // A stop of Tab while it shows, so that it can be read again.
    setFocusPolicy(line.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    // Said while the line still shows: the page moves the keyboard on it to its place before it goes.
    if (was != isRefusing())
        Q_EMIT refusingChanged(isRefusing());
    // Going with the keyboard still on it: the keyboard stays where the line was rather than moving on to the next
    // control of the window.
    if (line.isEmpty() && hasFocus() && parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    setVisible(!line.isEmpty());
    // Heard when it appears and when it names another run while it shows.
    Announcement::announceChange(this, line);
}

void RunRefusalLine::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    FocusRing::paint(painter, this, QRectF(contentsRect()).adjusted(-6, -4, 6, 2).intersected(QRectF(rect())), 4);
}

#include "moc_RunRefusalLine.cpp"
