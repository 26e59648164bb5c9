#pragma once

// What a quit asks when what Quillmere recorded cannot be written (a full disk): how many activity history entries
// and whether the settings could not be saved, why, and a choice: try again once space is freed (Return), quit
// anyway, or cancel the quit (Escape). Shown as every alert is (Alert): window-modal over the window the user is in
// (an open sheet or dialog first), with the focus on "Try Again", heard as an alert. GUI thread; deletes itself once
// closed.

#include <QMessageBox>

class UnsavedQuitPrompt : public QMessageBox
{
    Q_OBJECT

public:
    enum class Choice { TryAgain, QuitAnyway, Cancel };
    Q_ENUM(Choice)

    UnsavedQuitPrompt(qsizetype entries, bool settings, const QString &reason, QWidget *parent);

    // Opens one for owner (the main window) over the window the user is in (Alert).
    static UnsavedQuitPrompt *ask(qsizetype entries, bool settings, const QString &reason, QWidget *owner);

    // "2 activity history entries couldn't be saved." and the like.
    static QString headline(qsizetype entries, bool settings);

    QAbstractButton *tryAgainButton() const { return m_tryAgain; }
    QAbstractButton *quitAnywayButton() const { return m_quitAnyway; }
    QAbstractButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // Once it is closed; closed without a button, it is Cancel.
    void chosen(UnsavedQuitPrompt::Choice choice);

private:
    QAbstractButton *m_tryAgain;
    QAbstractButton *m_quitAnyway;
    QAbstractButton *m_cancel;
};
