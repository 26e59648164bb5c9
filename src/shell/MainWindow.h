#pragma once

// The program's one main window: 1280 × 800 by default, holding the menu bar and ContentView, which is
// never smaller than 1100 × 700. Closing it ends the program; while a run that changes files is in flight,
// the window stays open with its finishing note until the run has ended. GUI thread.

#include "foundation/FailureCauses.h"
#include "shell/ContentView.h"
#include "shell/SidebarItem.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

class AppCommands;
class FinishingNote;
class QMessageBox;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    ContentView *contentView() const { return m_content; }
    AppCommands *commands() const { return m_commands; }
    FinishingNote *finishingNote() const { return m_finishingNote; }

    SidebarItem currentPage() const { return m_content->selectedItem(); }
    void selectPage(SidebarItem item) { m_content->setSelectedItem(item); }
    // Selects the page named by an exact page key; false when the key names no page.
    bool selectPageByKey(const QString &key);

Q_SIGNALS:
    void aboutRequested();
    void terminationRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool rescanCurrentPage();
    // A settings change that could not be written stays in effect for the session: said at the first
    // failure after each write that succeeded, over the window the user is in (see Alert). No run stops.
    void showUnsavedSettings(const QString &reason);
    // A settings file that cannot be read, or a fallback file QSettings would read, is said once the window has first
    // shown and is active; the first-run tour waits until it and the alerts waiting behind it are answered.
    void sayStartMessage();
    // The window is active for the first time: its alerts may come.
    void startSaying();
    void showUnreadableSettings();
    // cause: the first error that explains it. keptBeside: the entries not saved are in a file beside the history,
    // which any end of the process leaves.
    void showUnsavedHistory(const QString &reason, FailureCauses::Cause cause, bool keptBeside);
    // What was left beside the history that could not be read, or is left for later.
    void showUnreadHistory(const QString &reason);
    void showUnsaved(const QString &name, const QString &title, const QString &text, const QString &detail,
                     bool first = false);
    // The window's alerts come one at a time, the next once the one shown is answered, and none before the window
    // is first active: several at once would each take the keyboard from the one before.
    void openNextAlert();
    // What would let the program's own file be written, as a sentence of its own with a space after it; empty when
    // the cause names nothing.
    static QString remedySentence(FailureCauses::Cause cause);

    ContentView *m_content;
    AppCommands *m_commands;
    FinishingNote *m_finishingNote;
    struct Waiting
    {
        QString name;
        QString title;
        QString text;
        QString detail;
    };
    QList<Waiting> m_waiting;
    QPointer<QMessageBox> m_shownAlert;
    bool m_appeared = false;
    bool m_unreadableToSay = false;
    // Until the window is first active, or its start message is up.
    bool m_holdingAlerts = true;
    bool m_tourAfterAlerts = false;
};
