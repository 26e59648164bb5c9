#pragma once

// Paints one row of either App Manager list: check circle, icon, name with its meta line or badge, and
// the size at the trailing edge, with the shown record's tint and the keyboard's current-row outline.

#include <QStyledItemDelegate>

class AppService;
struct GhostApp;

class AppManagerRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 61;
    // Clicks left of this x hit the check circle.
    static constexpr int CheckAreaWidth = 36;
    // The bulk panel's rows: small icon, name over bundle ID, total size and a remove button.
    static constexpr int CompactRowHeight = 40;
    static constexpr int RemoveAreaWidth = 32;

    explicit AppManagerRowDelegate(const AppService &service, QObject *parent = nullptr);

    // What a ghost row's badge says of its group: no installed app matches it, one looks like it, or nobody can
    // tell while a place that may hold apps cannot be read.
    enum class GhostBadge { Orphan, LooksInstalled, OwnerUnknown };
    static GhostBadge badgeOf(const GhostApp &ghost);
    static QString ghostBadgeText(GhostBadge badge);
    static QString ghostBadgeHelp(GhostBadge badge);
    // Where the ghost row's badge sits, for its tooltip.
    static QRect badgeRect(const QRect &row, const QString &name, GhostBadge badge);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setCompact(bool compact) { m_compact = compact; }
    bool isCompact() const { return m_compact; }
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    void paintCompact(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    const AppService &m_service;
    bool m_compact = false;
};
