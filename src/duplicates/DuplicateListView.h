#pragma once

// The group cards and their copies as one painted list over DuplicateListModel: a card header (kind
// symbol, name, copies and sizes, Newest / Oldest, recoverable bytes), then one row per copy (keep
// badge, path shortened in the middle, size, date, reveal button). A click on a copy or its badge
// toggles its mark once; the reveal button only reveals. Arrows, Home/End and Page Up/Down move over
// the copies, Space toggles, Enter opens, the Menu key or a right click opens the row menu. Every
// action asks by group and file id. The badge, the reveal button and Newest / Oldest carry help texts
// and are buttons of their rows for screen readers. GUI thread.

#include "foundation/RegionListView.h"

#include <QUuid>

class DuplicateListModel;
class QMenu;

class DuplicateListView : public RegionListView
{
    Q_OBJECT

public:
    static constexpr int Inset = 16;
    static constexpr int HeaderHeight = 58;
    static constexpr int FileRowHeight = 34;
    static constexpr int GroupGap = 8;

    explicit DuplicateListView(DuplicateListModel *model, QWidget *parent = nullptr);

    DuplicateListModel *listModel() const { return m_model; }

    // The card part of a row drawn in rect (without the gaps around it).
    static QRect cardRect(const QRect &rowRect, bool header, bool firstGroup, bool lastRow);
    static QRect badgeRect(const QRect &card);
    // The drawn badge inside badgeRect: its width follows its word.
    static QRect keepBadgeRect(const QRect &card, bool keep);
    static QString keepBadgeHelp(bool keep);
    static QRect revealRect(const QRect &card);
    // The header's Newest and Oldest commands.
    static QRect newestRect(const QRect &card, const QString &recoverable);
    static QRect oldestRect(const QRect &card, const QString &recoverable);

    // The row's menu; exec() is left to the caller so tests can read and trigger it.
    QMenu *makeContextMenu(int row, QWidget *parent);
    // Makes the copy's row current, if it is listed.
    void selectFile(const QUuid &groupId, const QUuid &fileId);

    QList<Region> regions(const QModelIndex &index) const override;
    void pressRegion(const QModelIndex &index, int region) override;

Q_SIGNALS:
    void toggleRequested(const QUuid &groupId, const QUuid &fileId);
    void keepOnlyRequested(const QUuid &groupId, const QUuid &fileId);
    void openRequested(const QString &path);
    void quickLookRequested(const QString &path);
    void revealRequested(const QString &path);
    void copyRequested(const QString &path);
    void keepNewestRequested(const QUuid &groupId);
    void keepOldestRequested(const QUuid &groupId);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Headers are passed over: the cursor lands on copies only.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    QRect cardOf(const QModelIndex &index) const;

    DuplicateListModel *m_model;
};
