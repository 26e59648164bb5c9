#pragma once

// One entry of the Activity History sheet: kind badge, title and meta line, and, after a click on a
// row that has a detail or paths, the detail and up to 50 of the paths. Such a row is also reached
// by Tab and opens or closes with Space, Enter or the Right and Left arrows; what opens is heard.
// Screen readers name the row by its title and meta line. GUI thread.

#include "foundation/HistoryEntry.h"

#include <QWidget>

class ElidedLabel;
class QLabel;
class QVBoxLayout;

class HistoryRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PathLinesShown = 50;

    explicit HistoryRow(const HistoryEntry &entry, bool expanded = false, QWidget *parent = nullptr);

    static QString kindIcon(HistoryEntry::Kind kind);
    // "… and N more (capped at 200 in storage)" when more than PathLinesShown paths; else empty.
    static QString morePathsText(qsizetype pathCount);
    // A recorded detail as the row shows it: its lines kept, each in the one-line form of a name.
    static QString detailText(const QString &detail);

    const HistoryEntry &entry() const { return m_entry; }
    bool isExpandable() const;
    bool isExpanded() const { return m_expanded; }
    // Does nothing for an entry with neither paths nor detail.
    void toggleExpanded();

    // The texts of the meta line, left to right (kind, "·", time, and so on).
    QStringList metaTexts() const;
    // The lines of the expansion as shown: detail, heading, paths, the "more" line. Empty while collapsed.
    QStringList expansionTexts() const;
    // What screen readers call the row: its title, then the meta line's texts ("Uninstall failed: Zephyr, App
    // Uninstalled, 3/1/26 10:42 AM, 1.2 MB, FAILED").
    QString accessibleText() const;

Q_SIGNALS:
    void expandedChanged(bool expanded);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // A toggle by the user: what opened is heard, or that it closed.
    void toggleAndSay();
    QWidget *metaLine();
    QWidget *buildExpansion();

    HistoryEntry m_entry;
    bool m_expanded = false;
    QVBoxLayout *m_stack;
    QLabel *m_chevron = nullptr;
    QWidget *m_meta = nullptr;
    QWidget *m_expansion = nullptr;
};
