#pragma once

// The Search box's action button: "Search" on blue, or "Cancel" on red while a search runs.
// Never disabled; Tab reaches it and Space presses it. GUI thread.

#include <QAbstractButton>

class SearchButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SearchButton(QWidget *parent = nullptr);

    void setSearching(bool searching);
    bool isSearching() const { return m_searching; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    bool m_searching = false;
};
