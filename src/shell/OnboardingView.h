#pragma once

// The first-run tour: five pages (welcome, toolkit, tips, Full Disk Access, all set) with progress
// dots and Back / Skip / Next / "Get Started". Reaching the Full Disk Access page marks the tour as
// seen; finishing hands over to the caller's finish action, which closes the sheet. Return advances,
// Escape does nothing. Each page the user turns to is heard: its place, heading and text. GUI thread; a
// fixed 580 × 520 window-modal dialog.

#include <QDialog>

#include <functional>

class FDAService;
class PillButton;
class ProgressDots;
class QLabel;
class QStackedWidget;
class SettingsStore;

class OnboardingView : public QDialog
{
    Q_OBJECT

public:
    static constexpr QSize SheetSize{580, 520};

    OnboardingView(std::function<void()> onFinish, FDAService &fda, int totalSteps = 5, int fdaStepIndex = 3,
                   QWidget *parent = nullptr);

    int step() const { return m_step; }
    int totalSteps() const { return m_totalSteps; }

    // The right button: the next page, or on the last page the finish action.
    void next();
    // The left button on pages after the first.
    void back();
    // The left button on the first page: the finish action.
    void skip();

    PillButton *backButton() const { return m_back; }
    PillButton *skipButton() const { return m_skip; }
    PillButton *nextButton() const { return m_next; }
    PillButton *openSettingsButton() const { return m_openSettings; }
    ProgressDots *dots() const { return m_dots; }
    // Whether the Full Disk Access page shows its granted form.
    bool showsGrantedForm() const;
    // What screen readers hear of a page when it is turned to: "Step 2 of 5: Your toolkit. Quillmere gives you …".
    QString pageText(int step) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setStep(int step);
    void refreshAccessPage();
    QWidget *pageFrame(QWidget *content, bool centred);
    QWidget *welcomePage();
    QWidget *toolkitPage();
    QWidget *tipsPage();
    QWidget *accessPage();
    QWidget *donePage();
    QWidget *footer();
    QWidget *heading(QLabel *symbol, QLabel *title, QLabel *subtitle, QWidget *parent);
    // The labels a page is heard by, in the order the pages are added: its title's, then its text.
    void addPageWords(const QList<QLabel *> &title, QLabel *text);
    QWidget *featureRow(const QString &symbol, const QColor &color, const QString &title, const QString &description,
                        QWidget *parent);
    QWidget *tipRow(const QString &keys, const QString &description, QWidget *parent);

    std::function<void()> m_onFinish;
    FDAService &m_fda;
    SettingsStore *m_store;
    int m_totalSteps;
    int m_fdaStepIndex;
    int m_step = 0;

    QStackedWidget *m_pages = nullptr;
    ProgressDots *m_dots = nullptr;
    PillButton *m_back = nullptr;
    PillButton *m_skip = nullptr;
    PillButton *m_next = nullptr;

    struct PageWords
    {
        QList<QLabel *> title;
        QLabel *text = nullptr;
    };
    QList<PageWords> m_pageWords;
    QLabel *m_accessSymbol = nullptr;
    QLabel *m_accessTitle = nullptr;
    QLabel *m_accessSubtitle = nullptr;
    QWidget *m_askRow = nullptr;
    QWidget *m_grantedRow = nullptr;
    PillButton *m_openSettings = nullptr;
};
