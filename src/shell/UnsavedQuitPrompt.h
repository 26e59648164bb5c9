#pragma once

// What a quit asks when what Quillmere recorded cannot be written (a full disk): how many activity history entries
// and whether the settings could not be saved, why, what would let them be written, and a choice: try again once
// that is done, quit anyway, or cancel the quit (Escape). Return tries again, or cancels where trying again cannot
// help (a file size limit). Shown as every alert is (Alert): window-modal over the window the user is in (an open
// sheet or dialog first), with the focus on the default answer, heard as an alert. GUI thread; deletes itself once
// closed.

#include "foundation/FailureCauses.h"

#include <QMessageBox>

class UnsavedQuitPrompt : public QMessageBox
{
    Q_OBJECT

public:
    enum class Choice { TryAgain, QuitAnyway, Cancel };
    Q_ENUM(Choice)

    // reason: the failure in the system's words; cause: the cause it names, which the advice fits.
    UnsavedQuitPrompt(qsizetype entries, bool settings, const QString &reason, FailureCauses::Cause cause,
                      QWidget *parent);

    // Opens one for owner (the main window) over the window the user is in (Alert).
    static UnsavedQuitPrompt *ask(qsizetype entries, bool settings, const QString &reason, FailureCauses::Cause cause,
                                  QWidget *owner);

    // "2 activity history entries couldn't be saved." and the like.
    static QString headline(qsizetype entries, bool settings);
    // What would let the write succeed, and whether Try Again can then help: "Free some space on the disk
    // (emptying the Trash frees space), then choose Try Again."
    static QString advice(FailureCauses::Cause cause);
    // What becomes of what couldn't be saved, and when.
    static QString fate(FailureCauses::Cause cause);

    QAbstractButton *tryAgainButton() const { return m_tryAgain; }
    QAbstractButton *quitAnywayButton() const { return m_quitAnyway; }
    QAbstractButton *cancelButton() const { return m_cancel; }
    // Try Again, or Cancel where trying again cannot help.
    QAbstractButton *defaultAnswer() const { return m_default; }

Q_SIGNALS:
    // Once it is closed; closed without a button, it is Cancel.
    void chosen(UnsavedQuitPrompt::Choice choice);

private:
    QAbstractButton *m_tryAgain;
    QAbstractButton *m_quitAnyway;
    QAbstractButton *m_cancel;
    QAbstractButton *m_default;
};
