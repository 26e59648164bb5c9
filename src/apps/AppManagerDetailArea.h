#pragma once

// The App Manager's right side: the shown app's or ghost's pane, the bulk-selection panel when two or
// more apps are ticked, or a placeholder, behind a thin edge. Rebuilt on every change; a pane rebuilt
// for the same record keeps its scroll and the keyboard's place (also while a sheet or an alert is over the
// window), and a keyboard with no place left in it stays with the area itself. GUI thread.

#include <QPointer>
#include <QWidget>

#include <optional>

class AppManagerController;

class AppManagerDetailArea : public QWidget
{
    Q_OBJECT

public:
    // What the area holds now.
    enum class Detail { Placeholder, AppPane, GhostPane, BulkPanel };

    explicit AppManagerDetailArea(AppManagerController &controller, QWidget *parent = nullptr);

    Detail detail() const { return m_detail; }
    QWidget *detailWidget() const { return m_detailWidget; }
    void refresh();

Q_SIGNALS:
    // The pane that held the keyboard went, and the new one has no place for it.
    void keyboardLeft();

private:
    // Where the keyboard was in a detail pane: the focused control's name and its place among the stops.
    struct FocusPlace
    {
        QString name;
        int index = -1;
    };
    static std::optional<FocusPlace> focusPlace(QWidget *pane);
    static void restoreFocus(QWidget *pane, const FocusPlace &place);
    static QList<QWidget *> tabStopsOf(QWidget *pane);

    AppManagerController &m_controller;
    QPointer<QWidget> m_detailWidget;
    Detail m_detail = Detail::Placeholder;
    QString m_detailKey;
};
