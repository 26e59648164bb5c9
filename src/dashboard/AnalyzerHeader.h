#pragma once

// The Disk Analyzer's header: the title with the scan's state (Cancel while it runs; its age, Change Folder
// and Rescan when idle), a note while an item moves to the Trash, and the breadcrumb of the folders opened,
// with Open in File Manager and the shown folder's size. It only shows what the page hands it and reports the
// clicks. GUI thread.

#include "foundation/FileEntry.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QUuid>
#include <QWidget>

#include <optional>

class CrumbButton;
class ElidedLabel;
class LastScannedPill;
class PillButton;
class QHBoxLayout;
class QLabel;

class AnalyzerHeader : public QWidget
{
    Q_OBJECT

public:
    explicit AnalyzerHeader(QWidget *parent = nullptr);

    // stopped: the tree shown is a stopped scan's partial one; the idle header then says so instead of the pill.
    void setScanState(bool scanning, const std::optional<QDateTime> &lastScan, const QDateTime &now, bool stopped);
    // rootName names the home crumb ("Home" without a tree); the size text shows only with a shown folder.
    void setLocation(const QString &rootName, const QList<FileEntry> &crumbs, const std::optional<QString> &shownSize);
    // Shown beside the scan's state while not empty.
    void setTrashNote(const QString &text);

    // The scan's Cancel, shown while a scan runs.
    QWidget *cancelButton() const { return m_cancel; }

    static QString stoppedText();
    static QString stoppedHelpText();

Q_SIGNALS:
    void cancelRequested();
    void changeFolderRequested();
    void rescanRequested();
    void backRequested();
    void homeRequested();
    void crumbRequested(int index);
    void openInFileManagerRequested();

private:
    QWidget *buildBreadcrumbBar();

    ElidedLabel *m_trashNote = nullptr;
    QWidget *m_scanningBox = nullptr;
    QWidget *m_idleBox = nullptr;
    // The scan's Cancel and the idle Rescan: each takes the keyboard from the other's form as the forms swap.
    QWidget *m_cancel = nullptr;
    QWidget *m_rescan = nullptr;
    LastScannedPill *m_pill = nullptr;
    QLabel *m_stoppedNote = nullptr;
    PillButton *m_backButton = nullptr;
    CrumbButton *m_homeCrumb = nullptr;
    QHBoxLayout *m_crumbRow = nullptr;
    QList<QWidget *> m_crumbParts;
    QList<QPair<QUuid, QString>> m_shownCrumbs;
    PillButton *m_openButton = nullptr;
    QLabel *m_sizeLabel = nullptr;
};
