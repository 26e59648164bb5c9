#include "RunRefusalLine.h"

#include "foundation/FileRun.h"
#include "foundation/RunTracker.h"
#include "foundation/Theme.h"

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
    setVisible(!line.isEmpty());
    if (was != isRefusing())
        Q_EMIT refusingChanged(isRefusing());
}

#include "moc_RunRefusalLine.cpp"
