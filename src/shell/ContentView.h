#pragma once

// The main window's content: the sidebar beside the page area. Owns the selected page and the
// sheet flags, turns the program's notifications into page changes and sheets, and offers the
// first-run tour. GUI thread.

#include "shell/SidebarItem.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

class FDAService;
class MainContentView;
class SidebarView;
class QDialog;

class ContentView : public QWidget
{
    Q_OBJECT

public:
    enum class Sheet { Settings, Shortcuts, History, Onboarding };

    explicit ContentView(QWidget *parent = nullptr);

    SidebarItem selectedItem() const { return m_selectedItem; }
    void setSelectedItem(SidebarItem item);

    MainContentView *mainContent() const { return m_mainContent; }
    SidebarView *sidebar() const { return m_sidebar; }

    bool isSheetShown(Sheet sheet) const;
    QDialog *sheet(Sheet sheet) const;
    void openSheet(Sheet sheet);

    // A navigate notification's object: only text selects a page; keys that name none give the Dashboard.
    void handleNavigate(const QVariant &object);

    // Compose a bug report or a feature request in the desktop's mail program. They read nothing of
    // the root view, so the About window and Settings call them too.
    static void reportBug();
    static void requestFeature();

    // The tour's finish action: stores the tour as seen, closes it and, when Full Disk Access was
    // granted during this run, relaunches the program 0.4 s later so the new process has the access.
    void finishOnboarding();
    static constexpr int RelaunchDelayMs = 400;

    // The access service the tour shows and the relaunch asks; FDAService::shared() unless a test
    // sets another before the tour opens.
    void setPermissionService(FDAService *service) { m_fda = service; }

    // The first-run tour, shortly, unless it was seen; the window asks once its start messages are said. A sheet
    // or a message open over the window by then goes first: the tour opens once it has closed.
    void showOnboardingIfNeeded();

Q_SIGNALS:
    void selectedItemChanged(SidebarItem item);
    void sheetShownChanged(ContentView::Sheet sheet, bool shown);

private:
    void handleNotification(const QString &name, const QVariant &object);
    void openOnboardingWhenClear();
    QDialog *createSheet(Sheet sheet);

    SidebarItem m_selectedItem = SidebarItem::Dashboard;
    SidebarView *m_sidebar;
    MainContentView *m_mainContent;
    QPointer<QDialog> m_sheets[4];
    FDAService *m_fda;
};
