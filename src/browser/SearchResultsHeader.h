#pragma once

// The column titles above the Search results: NAME, PATH, SIZE and MODIFIED, standing over the
// cells of the rows below. GUI thread.

#include <QWidget>

class SearchResultsHeader : public QWidget
{
    Q_OBJECT

public:
    explicit SearchResultsHeader(QWidget *parent = nullptr);

    // Keeps the titles over the rows when the list beside them shows a scroll bar.
    void setTrailingInset(int inset);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;

    int m_trailingInset = 0;
};
