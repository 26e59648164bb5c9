#pragma once

// The path editor that takes the breadcrumb's place: a field for a typed or pasted location, and a
// cancel button, in a rounded box whose border turns red while the last location was not found.
// Enter submits, Escape cancels; every edit clears the error. Reads and writes the FileBrowserModel's
// path-editor state. GUI thread.

#include <QWidget>

class FileBrowserModel;
class QLineEdit;
class SymbolButton;

class PathEditorBox : public QWidget
{
    Q_OBJECT

public:
    explicit PathEditorBox(FileBrowserModel *browser, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    SymbolButton *cancelButton() const { return m_cancel; }
    // The border colour now: blue, or red while a path was not found.
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();

    FileBrowserModel *m_browser;
    QLineEdit *m_field;
    SymbolButton *m_cancel;
};
