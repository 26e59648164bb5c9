#pragma once

// The Bulk Rename folder picker button: "Choose Folder..." until a folder is chosen, then the folder's
// own name (one line, elided) with its entry count kept at the trailing end. GUI thread.

#include <QAbstractButton>

class ElidedLabel;
class QLabel;

class RenameFolderButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit RenameFolderButton(QWidget *parent = nullptr);

    // The count of a folder whose listing waits for a run's end.
    static constexpr qsizetype NotListed = -1;

    // An empty name: no folder chosen.
    void setFolder(const QString &name, qsizetype entries);
    QString shownName() const;
    QString countText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_focusRing = false;
    ElidedLabel *m_name;
    QLabel *m_count;
};
