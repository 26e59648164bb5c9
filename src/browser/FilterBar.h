#pragma once

// The band between the File Browser's toolbar and its listing: a field that narrows the listing by
// name as it is typed, and, while it holds text, the count of entries that pass and a clear button.
// GUI thread.

#include <QWidget>

class FileBrowserModel;
class QLabel;
class QLineEdit;
class SymbolButton;

class FilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit FilterBar(FileBrowserModel *browser, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QLabel *countLabel() const { return m_count; }
    SymbolButton *clearButton() const { return m_clear; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();

    FileBrowserModel *m_browser;
    QLineEdit *m_field;
    QLabel *m_count;
    SymbolButton *m_clear;
};
