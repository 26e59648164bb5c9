#pragma once

// The note the main window shows while a quit waits for runs that change files to end their item in
// progress: "Finishing…" and what each run is doing, with its progress. Shown only while RunTracker is
// stopping runs that are still in flight; it lies over the top of the window's content. GUI thread.

#include <QFrame>

class QLabel;

class FinishingNote : public QFrame
{
    Q_OBJECT

public:
    explicit FinishingNote(QWidget *parent = nullptr);

    static constexpr int Width = 460;
    // "Organizing files · 1,234 of 60,000", one line per run in flight.
    static QStringList runLines();
    // The run lines and what happens once they end.
    QString detailText() const;
    // Centres the note near the top of its parent.
    void place();

private:
    void sync();

    QLabel *m_detail;
};
