#pragma once

// One place in the File Browser's favourites: its symbol and name, highlighted while it is the folder
// shown. The whole row is the click target; Tab reaches it, Space presses it and the Menu key opens
// its menu. GUI thread.

#include <QAbstractButton>

class BookmarkRow : public QAbstractButton
{
    Q_OBJECT

public:
    BookmarkRow(const QString &name, const QString &symbol, const QString &path, bool isUserBookmark,
                QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QString symbol() const { return m_symbol; }
    QString path() const { return m_path; }
    bool isUserBookmark() const { return m_isUserBookmark; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The Menu key or Shift+F10 asks for the row's menu, as a right click does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_name;
    QString m_shownName;
    QString m_symbol;
    QString m_path;
    bool m_isUserBookmark;
    bool m_current = false;
};
