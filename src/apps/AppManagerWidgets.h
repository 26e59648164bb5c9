#pragma once

// The small pieces the App Manager's panes are built from: flat pill buttons, card sections with their
// tracked titles, and the size line with its bar. GUI thread.

#include "apps/AssociatedFile.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QString>

class AppService;
class PillButton;
class QBoxLayout;
class QFrame;
class QLabel;
class QLayout;
class QVBoxLayout;
class QWidget;

class AppManagerWidgets
{
public:
    AppManagerWidgets() = delete;

    // A flat button of a symbol (may be empty) and a text, its accessible name the text or, without one, tip.
    static PillButton *pill(const QString &text, const QString &symbol, int size, const QColor &foreground,
                            const QColor &background, QWidget *parent, const QString &tip = QString());
    // The same look and name given to a button made elsewhere (one that stays enabled while unavailable).
    static void dress(PillButton *button, const QString &symbol, int size, const QColor &foreground,
                      const QColor &background, const QString &tip = QString());
    // A card ("161b22", rounded, bordered) with a vertical layout of the given padding and spacing.
    static QFrame *card(QWidget *parent, int padding, int spacing, QVBoxLayout **layout);
    // "SIZE BREAKDOWN", "LOCATION", ...: 10 points bold, tracked 0.5.
    static QLabel *sectionTitle(const QString &text, QWidget *parent);
    // Symbol, then the label and formatted bytes over a bar of bytes out of denominator.
    static QWidget *sizeRow(const QString &symbol, const QColor &color, const QString &label, qint64 bytes,
                            qint64 denominator, QWidget *parent);
    // "Total" and the formatted bytes.
    static QWidget *totalRow(qint64 bytes, const QColor &color, QWidget *parent);
    // A 1-point line in the border colour, across (or, vertical, 30 points down).
    static QFrame *divider(QWidget *parent, bool vertical = false);
    // Makes band a strip of the surface colour holding content, with a divider along its foot.
    static void dividedBand(QWidget *band, QLayout *content);
    // Half opacity for the row of an unticked file.
    static void fadeUnless(QWidget *row, bool ticked);
    // The ghost list's "LOOKS INSTALLED" warning, with its help as the tool tip, for a file's row.
    static QWidget *looksInstalledBadge(QWidget *parent);
    // The line that says why data comes unticked (AppManagerController::ghostsUnreadableLine): a warning symbol
    // and the text, wrapped, inset by around; the text ("unreadablePlacesText") is selectable and reached by Tab,
    // so a screen reader reads it, with help as its tool tip and description. Hidden while text is empty.
    static QFrame *unreadableLine(QWidget *parent, const QMargins &around = {});
    static void setUnreadableLine(QFrame *line, const QString &text, const QString &help);
    // The line over an app's files (AppManagerController::appDataUnreadableLine), shown while the inventory could
    // not read a place and some of files came unticked for it; its own launcher stays ticked and says nothing.
    static QFrame *appDataUnreadableLine(const AppService &service, const QList<AssociatedFile> &files,
                                         QWidget *parent);
    // Centred symbol, title and subtitle on the page background.
    static QWidget *placeholder(const QString &symbol, const QString &title, const QString &subtitle, QWidget *parent);
};
