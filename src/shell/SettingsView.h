#pragma once

// The Settings sheet: Safety, File Browser and Duplicates sections and the foldable Advanced section,
// each control stored the moment it changes (no Save or Cancel). Controls follow their keys, so a
// change made elsewhere or a reset shows at once. GUI thread; a fixed 500 × 520 window-modal dialog.

#include <QDialog>
#include <QList>
#include <QPair>

#include <functional>

class CardFrame;
class PillButton;
class QComboBox;
class QLabel;
class QVBoxLayout;
class SettingsStore;
class ToggleSwitch;

class SettingsView : public QDialog
{
    Q_OBJECT

public:
    static constexpr QSize SheetSize{500, 520};
    static constexpr int OpenSheetDelayMs = 250;
    static constexpr int ComposeMailDelayMs = 200;
    static constexpr qint64 DefaultDuplicateMinSize = 102400;

    explicit SettingsView(QWidget *parent = nullptr);

    static const QList<QPair<qint64, QString>> &duplicateSizeOptions();
    static const QList<QPair<qint64, QString>> &cacheLifetimeOptions();

    // The Duplicate Finder's minimum file size. Its service will own this value and store it itself;
    // until it exists these two are the only readers and writers of "settings.duplicateMinSize".
    static qint64 duplicateMinSize();
    static void setDuplicateMinSize(qint64 bytes);

    // Closes the sheet, then runs the action on the GUI thread after the delay.
    void dismissThenRun(int delayMs, std::function<void()> action);
    // Reads the last 24 hours of the program's log off the GUI thread, then puts the text (or the
    // note that there is none) on the clipboard. The sheet stays open and usable meanwhile.
    static void copyDiagnosticLogs();
    // Removes the six "settings." keys and the File Browser's bookmarks, then sets the duplicate
    // minimum size back to 100 KB (which stores it again). "onboarding.completed" stays.
    static void resetAllSettings();
    void toggleAdvanced();

    bool isAdvancedShown() const;

private:
    QWidget *section(const QString &symbol, const QColor &accent, const QString &title, CardFrame *card);
    QWidget *toggleRow(const QString &title, const QString &subtitle, const QString &key, const QString &objectName);
    QVBoxLayout *rowLabel(const QString &title, const QString &subtitle, QWidget *row);
    QWidget *rowFrame(QWidget *parent);
    QWidget *pickerRow(const QString &title, const QString &subtitle, QComboBox *picker);
    QComboBox *picker(const QList<QPair<qint64, QString>> &options, const QString &objectName);
    QWidget *actionRow(const QString &title, const QString &subtitle, const QString &button,
                       std::function<void()> action);
    QWidget *resetRow();
    QWidget *advancedSection();
    QWidget *footer();
    void refresh(const QString &key);
    void showPickerValue(QComboBox *picker, qint64 value);
    void showSaveState();

    SettingsStore *m_store;
    QList<QPair<QString, ToggleSwitch *>> m_switches;
    QComboBox *m_duplicatePicker = nullptr;
    QComboBox *m_lifetimePicker = nullptr;
    PillButton *m_advancedHeader = nullptr;
    CardFrame *m_advancedCard = nullptr;
    QLabel *m_savedSymbol = nullptr;
    QLabel *m_unsavedSymbol = nullptr;
    QLabel *m_saveState = nullptr;
};
