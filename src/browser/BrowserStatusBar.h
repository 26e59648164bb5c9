#pragma once

// The band under the File Browser's listing: how many entries the folder holds, how many are
// selected and their total size, what the last Trash batch moved, whether the folder is still being listed, how many
// folder sizes are being measured or that a batch is moving to the Trash (with a spinner), and the folder's path at
// the right end. Rebuilt from the FileBrowserModel as it changes. The count and the Trash line are heard by screen
// readers: the count, named with the folder, when a folder opened from the keyboard has been listed. GUI thread.

#include <QWidget>

class ActivitySpinner;
class ElidedLabel;
class FileBrowserModel;
class QLabel;

class BrowserStatusBar : public QWidget
{
    Q_OBJECT

public:
    explicit BrowserStatusBar(FileBrowserModel *browser, QWidget *parent = nullptr);

    // The texts shown, left to right, without the path.
    QStringList shownTexts() const;
    QString pathText() const;
    bool isSpinnerShown() const;
    // Has screen readers say the folder and its count ("Docs, 5 items").
    void announceListing();
    // "Docs, 5 items": what the count says to a screen reader.
    QString listingLine() const;
    // "Moving to Trash…", with "done of total" for more than one item.
    static QString trashingText(int done, int total);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();

    FileBrowserModel *m_browser;
    QLabel *m_items;
    QLabel *m_selectedDot;
    QLabel *m_selected;
    QLabel *m_total;
    QLabel *m_trashedDot;
    QLabel *m_trashed;
    QLabel *m_calculatingDot;
    QWidget *m_calculating;
    ActivitySpinner *m_spinner;
    QLabel *m_calculatingText;
    ElidedLabel *m_path;
};
