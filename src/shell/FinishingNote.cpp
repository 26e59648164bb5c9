/*
 * A note shown centred near the top of its parent while the program is stopping and runs are still
 * in progress. It lists each run with its progress and says the program quits once the current
 * item is done. The note follows RunTracker's changed signal, resizing and repositioning each
 * time. It notifies accessibility when the list of runs changes, not when a count ticks.
 */
#include "FinishingNote.h"

#include "foundation/ActivitySpinner.h"
#include "foundation/Announcement.h"
#include "foundation/DisplayLocale.h"
#include "foundation/DisplayName.h"
#include "foundation/FileRun.h"
#include "foundation/Labels.h"
#include "foundation/RunTracker.h"
#include "foundation/Theme.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FinishingNote::FinishingNote(QWidget *parent)
    : QFrame(parent)
{
    // Screen readers speak it when it appears and again when the runs it waits for change.
    Announcement::makeAlert(this);
    setObjectName(QStringLiteral("finishingNote"));
    setFixedWidth(Width);
    setStyleSheet(QStringLiteral("#finishingNote { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(Theme::raised().name(), Theme::orange().name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    row->addWidget(new ActivitySpinner(16, Theme::orange(), this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(Labels::text(QStringLiteral("Finishing…"), Theme::font(13, QFont::DemiBold),
                                  Theme::textPrimary(), this));
    m_detail = Labels::text(QString(), Theme::font(11), Theme::textSecondary(), this);
    // The height cap is lifted so the wrapped detail can grow with the number of runs.
    m_detail->setMaximumHeight(QWIDGETSIZE_MAX);
    m_detail->setWordWrap(true);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    setAccessibleName(QStringLiteral("Finishing…"));

    // The note starts hidden. sync sets its visibility, both here and on every tracker change.
    hide();
    connect(&RunTracker::shared(), &RunTracker::changed, this, &FinishingNote::sync);
    sync();
}

QStringList FinishingNote::runLines()
{
    const QLocale locale = DisplayLocale::current();
    QStringList lines;
    for (const FileRun *run : RunTracker::shared().runningRuns()) {
        QString line = DisplayName::of(run->description());
        // Only runs with more than one item get a count. A run of 12 with 5 done reads "<name> · 5
        // of 12"; a single-item run shows only its name.
        if (run->total() > 1)
            line += QStringLiteral(" · %1 of %2").arg(locale.toString(run->done()), locale.toString(run->total()));
        lines.append(line);
    }
    return lines;
}

QString FinishingNote::detailText() const
{
    QStringList lines = runLines();
    lines.append(QStringLiteral("Quillmere quits once the item in progress is done."));
    return lines.join(u'\n');
}

void FinishingNote::sync()
{
    const RunTracker &tracker = RunTracker::shared();
    // Shown only while the program is stopping and at least one run is still going.
    const bool shown = tracker.isStopping() && tracker.isAnyRunning();
    // True only on the change from hidden to shown, which the alert role already announces.
    const bool appears = shown && isHidden();
    if (shown) {
        const QString detail = detailText();
        const bool changed = detail != m_detail->text();
        m_detail->setText(detail);
        setAccessibleDescription(detail);
        adjustSize();
        // The note is placed again after adjustSize, because the centring uses the new width.
        place();
        raise();
        // DescriptionChanged is sent only when the detail changes while the note is already
        // visible. A fresh appearance is spoken through the alert.
        if (changed && !appears) {
            QAccessibleEvent event(this, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
    setVisible(shown);
    // Painted now: whatever the GUI thread does next, the user sees at once why the window stays.
    if (appears)
        repaint();
    // Heard again when a run it waits for ends or another joins, not at each item one of them finishes.
    QStringList runs;
    if (shown) {
        for (const FileRun *run : tracker.runningRuns())
            runs.append(run->description());
    }
    // Unlike the visible detail, this text leaves out progress counts. When the note is hidden,
    // the text is empty.
    Announcement::announceChange(this, runs.join(u'\n'));
}

void FinishingNote::place()
{
    if (QWidget *parent = parentWidget())
        move((parent->width() - width()) / 2, 64);
}

#include "moc_FinishingNote.cpp"
