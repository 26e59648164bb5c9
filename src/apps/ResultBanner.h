#pragma once

// The banner laid over the App Manager page after a removal: a green or red mark, the result's title and
// detail, "Retry with password" and "Reveal in File Manager" for failures that offer them, and a dismiss
// button. Shows the controller's result and hides while there is none.

#include <QWidget>

class AppManagerController;
class PillButton;
class QLabel;

class ResultBanner : public QWidget
{
    Q_OBJECT

public:
    explicit ResultBanner(AppManagerController &controller, QWidget *parent = nullptr);

    QString titleText() const;
    QString detailText() const;
    PillButton *retryButton() const { return m_retry; }
    PillButton *revealButton() const { return m_reveal; }
    PillButton *dismissButton() const { return m_dismiss; }

    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppManagerController &m_controller;
    QLabel *m_mark;
    QLabel *m_title;
    QLabel *m_detail;
    PillButton *m_retry;
    PillButton *m_reveal;
    PillButton *m_dismiss;
    bool m_success = true;
};
