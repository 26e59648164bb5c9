#pragma once

// The current folder as clickable steps from the root: a root button, then one chevron and name per
// path component, the folder shown in the bright colour. A path wider than the bar starts at the root
// end and scrolls sideways only under the wheel or as Tab moves through its steps, never by itself when the
// folder or the width changes; a faded edge marks where more of it lies. A click beside the steps asks for
// the path editor. GUI thread.

#include <QList>
#include <QScrollArea>

class FileBrowserModel;
class QHBoxLayout;
class SymbolButton;

class BreadcrumbBar : public QScrollArea
{
    Q_OBJECT

public:
    explicit BreadcrumbBar(FileBrowserModel *browser, QWidget *parent = nullptr);

    SymbolButton *rootButton() const { return m_root; }
    // The name buttons, root end first.
    QList<SymbolButton *> segments() const { return m_segments; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void emptyAreaClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    // Fades the edge where more of the path lies out of sight, so a cut name reads as scrollable.
    void placeFades();

    FileBrowserModel *m_browser;
    QWidget *m_content;
    QHBoxLayout *m_row;
    SymbolButton *m_root;
    QList<SymbolButton *> m_segments;
    QList<QWidget *> m_parts; // everything after the root button
    QWidget *m_leftFade;
    QWidget *m_rightFade;
};
