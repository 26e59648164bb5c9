#pragma once

// The Disk Analyzer's contents card: a title with the item count, column headings, the ".." row back to the
// parent folder, and below them the shown folder's children as rows, "Loading contents...", "Empty
// directory" or, for a folder that could not be listed, "Can't read this directory". Row clicks, reveals and menus are
// reported with the row's entry. GUI thread.

#include "foundation/FileEntry.h"

#include <QList>
#include <QWidget>

#include <optional>

class AnalyzerEntriesList;
class AnalyzerEntriesModel;
class AnalyzerParentRow;
class QLabel;
class QPoint;
class QStackedWidget;

class AnalyzerContentsCard : public QWidget
{
    Q_OBJECT

public:
    enum class Body { Loading, Empty, Rows, Unreadable };

    explicit AnalyzerContentsCard(QWidget *parent = nullptr);

    // "3 items", or "30 of 38 items" for a folder listed by its largest children only.
    static QString itemCountText(qsizetype shown, qsizetype held);

    void setTitle(const QString &countText);
    // The ".." row shows only inside a folder opened from the root.
    void setParentRow(bool shown, const QString &parentName);
    // The rows are replaced only when they changed, so the current row and the scroll stay.
    // parentSize: nothing for a folder a stopped scan did not finish measuring.
    void setEntries(const QList<FileEntry> &children, std::optional<qint64> parentSize);
    void setBody(Body body);

    AnalyzerEntriesList *entriesList() const { return m_list; }
    AnalyzerParentRow *parentRow() const { return m_parentRow; }
    AnalyzerEntriesModel *entriesModel() const { return m_model; }

Q_SIGNALS:
    void parentRequested();
    void entryActivated(const FileEntry &entry);
    void revealRequested(const FileEntry &entry);
    void menuRequested(const FileEntry &entry, const QPoint &globalPos);

private:
    // A page of the body that says why there are no rows.
    QWidget *notePage(const QString &name, const QString &symbol, const QString &text);

    QLabel *m_title = nullptr;
    AnalyzerParentRow *m_parentRow = nullptr;
    QWidget *m_parentDivider = nullptr;
    QStackedWidget *m_body = nullptr;
    AnalyzerEntriesList *m_list = nullptr;
    AnalyzerEntriesModel *m_model = nullptr;
};
