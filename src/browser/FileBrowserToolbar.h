#pragma once

// The File Browser's row of controls: Back, Forward and Up; the breadcrumb or the path editor; the
// edit-path button; New Folder, Open in Terminal and Refresh; the hidden-files switch; and the view
// and panel switches. Holds no state: it shows and changes the FileBrowserModel's. GUI thread.

#include <QWidget>

class BreadcrumbBar;
class FileBrowserModel;
class QHBoxLayout;
class QSpacerItem;
class PathEditorBox;
class QStackedWidget;
class SymbolButton;

class FileBrowserToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit FileBrowserToolbar(FileBrowserModel *browser, QWidget *parent = nullptr);

    SymbolButton *backButton() const { return m_back; }
    SymbolButton *forwardButton() const { return m_forward; }
    SymbolButton *upButton() const { return m_up; }
    SymbolButton *editPathButton() const { return m_editPath; }
    SymbolButton *newFolderButton() const { return m_newFolder; }
    SymbolButton *terminalButton() const { return m_terminal; }
    SymbolButton *refreshButton() const { return m_refresh; }
    SymbolButton *hiddenButton() const { return m_hidden; }
    SymbolButton *listButton() const { return m_list; }
    SymbolButton *gridButton() const { return m_grid; }
    SymbolButton *sidebarButton() const { return m_sidebar; }
    SymbolButton *previewButton() const { return m_preview; }
    BreadcrumbBar *breadcrumb() const { return m_breadcrumb; }
    PathEditorBox *pathEditor() const { return m_pathEditor; }
    // The breadcrumb or the path editor, whichever is shown.
    QWidget *locationArea() const;

    // Tighter spacing and an icon-only Hidden switch, used whenever the full row does not fit the width the
    // toolbar gets; both rows are measured with the fonts in use.
    bool isCompact() const { return m_compact; }
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncNavigation();
    void syncPathEditor();
    void syncSwitches();
    void setCompact(bool compact);
    int rowWidth(bool compact);

    FileBrowserModel *m_browser;
    SymbolButton *m_back;
    SymbolButton *m_forward;
    SymbolButton *m_up;
    QStackedWidget *m_location;
    BreadcrumbBar *m_breadcrumb;
    PathEditorBox *m_pathEditor;
    SymbolButton *m_editPath;
    SymbolButton *m_newFolder;
    SymbolButton *m_terminal;
    SymbolButton *m_refresh;
    SymbolButton *m_hidden;
    SymbolButton *m_list;
    SymbolButton *m_grid;
    SymbolButton *m_sidebar;
    SymbolButton *m_preview;
    bool m_wasEditing = false;
    bool m_compact = false;
    QHBoxLayout *m_row = nullptr;
    QSpacerItem *m_gap = nullptr;
    int m_fullWidth = 0;
    int m_compactWidth = 0;
};
