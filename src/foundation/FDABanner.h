#pragma once

// The Full Disk Access strip a page shows above its content, for one context name: while the context's
// last scan ran without access (and the user has not hidden it), an explanation with "Open System
// Settings" and a close button; once a grant has been seen during the run, "Full Disk Access enabled" with
// "Restart now", on every page whatever its context. Holds no state: everything follows FDAService.
// Otherwise it shows nothing and takes no height. GUI thread.

#include <QWidget>

class FDAService;
class QLabel;
class QPushButton;
class QToolButton;

class FDABanner : public QWidget
{
    Q_OBJECT

public:
    enum class State { None, Denied, Granted };

    // fda must outlive the banner (pages pass FDAService::shared()).
    FDABanner(const QString &context, FDAService &fda, QWidget *parent = nullptr);

    QString context() const { return m_context; }
    State state() const { return m_state; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildDeniedRow();
    QWidget *buildGrantedRow();
    void updateState();

    QString m_context;
    FDAService &m_fda;
    State m_state = State::None;
    QWidget *m_deniedRow = nullptr;
    QWidget *m_grantedRow = nullptr;
};
