#pragma once

// The path of a file row in the App Manager's detail panes, drawn as a link: the path's one-line display
// form in the monospaced font, cut in its middle when too long and underlined in its colour, then a small arrow. A click (or
// Space) asks to show the file in the file manager. GUI thread.

#include <QAbstractButton>

class AppPathLink : public QAbstractButton
{
    Q_OBJECT

public:
    // ticked: blue text, else the faint grey of an unticked row.
    AppPathLink(const QString &path, bool ticked, QWidget *parent = nullptr);

    QString path() const { return m_path; }
    // What is drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Only the drawn path and arrow take clicks, not the free room after them.
    bool hitButton(const QPoint &pos) const override;

private:
    int textRoom() const;

    QString m_path;
    bool m_ticked;
};
