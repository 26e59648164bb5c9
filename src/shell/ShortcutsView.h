#pragma once

// The Keyboard Shortcuts sheet: a read-only list of the program's keys and mouse gestures in four
// groups, written as the desktop writes shortcuts. Binds none of them; Escape closes it.
// GUI thread; a fixed 520 × 580 window-modal dialog.

#include <QDialog>
#include <QList>
#include <QString>

class ShortcutsView : public QDialog
{
    Q_OBJECT

public:
    static constexpr QSize SheetSize{520, 580};

    struct ShortcutItem {
        QString keys;
        QString desc;
    };
    struct ShortcutGroup {
        QString title;
        QString icon;
        QList<ShortcutItem> items;
    };

    explicit ShortcutsView(QWidget *parent = nullptr);

    static QList<ShortcutGroup> groups();

private:
    QWidget *section(const ShortcutGroup &group, QWidget *parent);
};
