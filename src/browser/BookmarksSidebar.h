#pragma once

// The File Browser's left column: the built-in places, then the user's bookmarks, and the button that
// bookmarks the folder shown. Rows open their folder; their menu reveals it or removes a user
// bookmark. Rebuilt from the FileBrowserModel whenever its folder or bookmarks change. GUI thread.

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QWidget>

class BookmarkRow;
class FileBrowserModel;
class QVBoxLayout;
class SymbolButton;

class BookmarksSidebar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Width = 180;

    explicit BookmarksSidebar(FileBrowserModel *browser, QWidget *parent = nullptr);

    QList<BookmarkRow *> rows() const { return m_rows; }
    SymbolButton *addCurrentButton() const { return m_addCurrent; }
    bool hasDivider() const { return m_divider != nullptr; }

    // The context menu of a row (the caller owns it): "Remove Bookmark" for user bookmarks, then
    // "Reveal in <file manager>".
    QMenu *rowMenu(const BookmarkRow *row, QWidget *parent) const;
    // The menu on screen now, if any.
    QMenu *shownMenu() const { return m_shownMenu; }

private:
    void rebuild();

    FileBrowserModel *m_browser;
    QVBoxLayout *m_list;
    QList<BookmarkRow *> m_rows;
    QWidget *m_divider = nullptr;
    QWidget *m_rowsAnchor;
    SymbolButton *m_addCurrent;
    QPointer<QMenu> m_shownMenu;
};
