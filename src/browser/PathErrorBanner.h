#pragma once

// The band under the File Browser's toolbar that names a typed location that does not exist. Shown
// only while the FileBrowserModel holds a path error; its button dismisses it. Screen readers speak it when it
// appears (role alert). GUI thread.

#include <QWidget>

class ElidedLabel;
class FileBrowserModel;
class SymbolButton;

class PathErrorBanner : public QWidget
{
    Q_OBJECT

public:
    explicit PathErrorBanner(FileBrowserModel *browser, QWidget *parent = nullptr);

    QString message() const;
    ElidedLabel *pathLabel() const { return m_path; }
    SymbolButton *dismissButton() const { return m_dismiss; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();

    FileBrowserModel *m_browser;
    ElidedLabel *m_path;
    SymbolButton *m_dismiss;
};
