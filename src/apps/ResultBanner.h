#pragma once

// The banner laid over the App Manager page after a removal: a green or red mark, the result's title and
// detail, "Retry with password" and "Reveal in File Manager" for failures that offer them, and a dismiss
// button, on a card with an accent-coloured shadow. A new result enters with a fade from 95 % of its
// size; a cleared one fades out over 0.7 s, inert meanwhile; one that comes while another shows (what its
// retry came to) takes its place where it is. Once it is on screen it tells the controller, whose delay for
// the result starts then, and screen readers speak it (role alert); while it or one of its buttons has the
// focus or the pointer, the delay stands still, and it stays through the retry it started. GUI thread.

#include "apps/UninstallResult.h"
#include "foundation/UnavailablePillButton.h"

#include <QPointer>
#include <QRect>
#include <QUuid>
#include <QWidget>

class AppManagerController;
class PillButton;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class ResultRetryButton;

class ResultBanner : public QWidget
{
    Q_OBJECT

public:
    // Room around the card for its shadow (radius 14, 4 down).
    static constexpr int ShadowMargin = 18;
    static constexpr int ExitMs = 700;
    static constexpr int EnterMs = 350;

    explicit ResultBanner(AppManagerController &controller, QWidget *parent = nullptr);

    QString titleText() const;
    QString detailText() const;
    UnavailablePillButton *retryButton() const;
    PillButton *revealButton() const { return m_reveal; }
    PillButton *dismissButton() const { return m_dismiss; }
    // True from the moment its result is cleared until the fade-out ends.
    bool isLeaving() const { return m_leaving; }
    // The first action it offers (Retry with password, else Reveal), or none; the retry is unavailable while a
    // removal runs.
    PillButton *firstAction() const;
    // Puts the keyboard on its first action (once the window is active again, when a sheet is over it).
    void focusFirstAction();

    void refresh();
    // Puts the banner at its place; a banner that has just received a result grows into it.
    void place(const QRect &target);

Q_SIGNALS:
    // A new result is on screen.
    void entered();
    // It goes while the keyboard is on it: the page puts the keyboard back where the user was.
    void leavingWithFocus();
    // The action the keyboard was on went with the outcome that offered it, and the new one offers none.
    void actionGoneWithFocus();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Fades in from nothing and grows into its place.
    void enter();
    // The actions result offers; the keyboard on one that goes moves first.
    void showActions(const UninstallResult &result);
    void leave();
    bool holdsFocus() const;
    // Holds the result's delay while the banner has the focus or the pointer.
    void syncHold();
    // Speaks a result once it is on screen.
    void announceShown();

    AppManagerController &m_controller;
    QLabel *m_mark;
    QLabel *m_title;
    QLabel *m_detail;
    ResultRetryButton *m_retry;
    PillButton *m_reveal;
    PillButton *m_dismiss;
    QGraphicsOpacityEffect *m_opacity;
    QPointer<QPropertyAnimation> m_fade;
    QPointer<QPropertyAnimation> m_grow;
    QUuid m_shownId;
    QUuid m_announcedId;
    bool m_held = false;
    // Its retry was pressed, and no outcome of it has come yet.
    bool m_retrying = false;
    // Its first action takes the keyboard once it is enabled.
    bool m_focusPending = false;
    bool m_success = true;
    bool m_entering = false;
    bool m_leaving = false;
};
