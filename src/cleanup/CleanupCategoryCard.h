#pragma once

// One category of the Smart Cleanup page: the header (check box, icon tile, name with safety badge,
// description, folder button, size and file count, preview chevron) and, while expanded, the file
// preview (loading row, header with its selection pair, the painted file rows, paging, review toggle and
// caption). Keeps no state: it reads CleanupViewModel by its category id on refresh() and acts through
// it, so a click on a card whose category left the list does nothing. GUI thread.

#include <QFrame>
#include <QString>

class CleanupCheckBox;
class CleanupFileListModel;
class CleanupFileListView;
class CleanupViewModel;
class ElidedLabel;
class PillButton;
class QCheckBox;
class QLabel;
class QToolButton;

class CleanupCategoryCard : public QFrame
{
    Q_OBJECT

public:
    CleanupCategoryCard(CleanupViewModel &model, const QString &categoryId, QWidget *parent = nullptr);

    QString categoryId() const { return m_id; }
    void refresh();

    // The pieces tests and the page reach.
    CleanupCheckBox *checkBox() const { return m_check; }
    QToolButton *revealButton() const { return m_reveal; }
    QToolButton *previewButton() const { return m_chevron; }
    QWidget *header() const { return m_header; }
    QWidget *preview() const { return m_preview; }
    CleanupFileListView *fileList() const { return m_fileList; }
    CleanupFileListModel *fileModel() const { return m_fileModel; }
    QCheckBox *reviewToggle() const { return m_review; }
    PillButton *showMoreButton() const { return m_showMore; }
    PillButton *showAllButton() const { return m_showAll; }
    PillButton *selectAllFilesButton() const { return m_selectAllFiles; }
    PillButton *selectNoFilesButton() const { return m_selectNoFiles; }
    QString badgeText() const;
    QString sizeText() const;
    QString countText() const; // "N files", or "N folders" for the empty folders
    QString elsewhereText() const; // where the category's folders lead when it takes nothing there; empty otherwise
    QString shownOfText() const;
    QString closingCaption() const;
    QString selectionCaption() const;
    QString selectedFilesText() const;
    QString previewStateText() const; // "Loading file preview...", "No matching files found." or empty

    void revealCategoryFolder();
    void revealFile(const QString &path);
    void openFile(const QString &path);
    void copyFilePath(const QString &path);

Q_SIGNALS:
    // The keyboard focus moved to a file row at this rectangle (card coordinates), for the page to scroll.
    void rowFocused(const QRect &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildPreview();

    CleanupViewModel &m_model;
    QString m_id;
    bool m_checked = false;

    QWidget *m_header = nullptr;
    CleanupCheckBox *m_check = nullptr;
    QLabel *m_name = nullptr;
    QWidget *m_badge = nullptr;
    QLabel *m_badgeIcon = nullptr;
    QLabel *m_badgeText = nullptr;
    ElidedLabel *m_description = nullptr;
    QLabel *m_elsewhere = nullptr;
    QToolButton *m_reveal = nullptr;
    QLabel *m_size = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_chevron = nullptr;

    QWidget *m_preview = nullptr;
    QWidget *m_loadingRow = nullptr;
    QLabel *m_noFiles = nullptr;
    QWidget *m_previewHeader = nullptr;
    QLabel *m_selectedFiles = nullptr;
    PillButton *m_selectAllFiles = nullptr;
    PillButton *m_selectNoFiles = nullptr;
    CleanupFileListModel *m_fileModel = nullptr;
    CleanupFileListView *m_fileList = nullptr;
    QWidget *m_pagingRow = nullptr;
    PillButton *m_showMore = nullptr;
    PillButton *m_showAll = nullptr;
    QLabel *m_shownOf = nullptr;
    QLabel *m_closing = nullptr;
    QWidget *m_reviewRow = nullptr;
    QCheckBox *m_review = nullptr;
    QLabel *m_selectionCaption = nullptr;
};
