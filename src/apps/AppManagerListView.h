#pragma once

// One App Manager list: a click on the check circle ticks the record, a click elsewhere shows it; the
// shared list keys move the current row, Space (or Ctrl+Space) ticks it, Enter shows it and the Menu
// key opens its menu. A tick of the current row is told to screen readers. Acts by id only; the page
// finds the record again in the service.

#include <QListView>
#include <QUuid>

class AppManagerListModel;

class AppManagerListView : public QListView
{
    Q_OBJECT

public:
    explicit AppManagerListView(AppManagerListModel *model, QWidget *parent = nullptr);

    AppManagerListModel *rows() const { return m_rows; }
    // The bulk panel's list: the trailing remove button unticks; elsewhere a click only moves the current row.
    void setRemoveAtTrailingEdge(bool trailing) { m_removeAtTrailing = trailing; }
    // Makes index current again after the rows were read anew, without a word to screen readers: the keyboard is
    // where it was, and a focus event now would speak over whatever has the keyboard's attention.
    void restoreCurrent(const QModelIndex &index);

Q_SIGNALS:
    void toggleRequested(const QUuid &id);
    void showRequested(const QUuid &id);
    void menuRequested(const QUuid &id, const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    AppManagerListModel *m_rows;
    bool m_removeAtTrailing = false;
    bool m_restoring = false;
    // The current row's tick as screen readers last knew it.
    QVariant m_currentCheck;
};
