#pragma once

// The About window's content: logo, name and tagline, version and build, copyright, the Website /
// Feedback / Report Bug tiles and the Privacy and Terms links. A fixed 380 × 480 dialog, centred on the
// main window and closed by Escape; QuillmereApp keeps at most one. GUI thread.

#include <QDialog>
#include <QVariantMap>

class AboutButton;
class PillButton;
class QLabel;

class AboutView : public QDialog
{
    Q_OBJECT

public:
    static constexpr QSize WindowSize{380, 480};

    explicit AboutView(QWidget *parent = nullptr);

    // The three values with their fallbacks ("1.0", "1", the built-in copyright line).
    static QString versionString(const QVariantMap &info);
    static QString buildString(const QVariantMap &info);
    static QString copyrightString(const QVariantMap &info);
    static QString builtInCopyright();

    // Hands a web address to the desktop; a text that is no absolute URL opens nothing.
    static void openLink(const QString &address);

    QLabel *versionLabel() const { return m_version; }
    QLabel *buildLabel() const { return m_build; }
    QLabel *copyrightLabel() const { return m_copyright; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Bundle values are looked up afresh each time the window is shown.
    void readBundleInfo();
    PillButton *footerLink(const QString &text, QWidget *parent);

    QLabel *m_version;
    QLabel *m_build;
    QLabel *m_copyright;
};
