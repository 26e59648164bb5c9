#pragma once

// The Duplicate Finder's scan settings: the scan folders (each row changes or removes its folder), the
// ignore rules as chips (built-in ones locked, or marked "· overridden" while a scan folder lies inside
// them), "Reset to defaults" while the lists differ from the defaults, the minimum size (stored at once)
// and the start button. Both lists scroll inside the panel so the page below keeps its room. Edits go
// straight to the service and reach the next scan; a removal is heard and keeps the keyboard in the list. GUI
// thread.

#include "foundation/UnavailablePillButton.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class DuplicateService;
class PillButton;
class QComboBox;
class QGridLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

class DuplicateSettingsPanel : public QWidget
{
    Q_OBJECT

public:
    struct MinSizeOption
    {
        QString label;
        qint64 bytes;
    };
    static const QList<MinSizeOption> &minSizeOptions();

    static constexpr int ChipMinWidth = 180;

    // "~" stands for home only when home is followed by "/" or the end.
    static QString displayText(const QString &entry, const QString &home);
    // A built-in path rule that a scan folder equals or lies inside.
    static bool isOverridden(const QString &entry, const QStringList &builtins, const QStringList &scanPaths);
    static bool isDefaultConfiguration(const QStringList &scanPaths, const QStringList &ignorePaths,
                                       const QStringList &defaults, const QString &home);

    explicit DuplicateSettingsPanel(DuplicateService &service, QWidget *parent = nullptr);

    // The folder actions; each asks FolderPicker, and a cancelled or already listed choice changes nothing.
    void addScanDirectory();
    void changeScanDirectory(const QString &path);
    void addIgnoreDirectory();
    void removeScanPath(const QString &path);
    void removeIgnorePath(const QString &path);
    void resetToDefaults();

    // What the panel shows, for tests and the screenshot tool.
    struct Chip
    {
        QString entry;
        QString text;
        bool builtIn = false;
        bool overridden = false;
    };
    QList<Chip> chips() const;
    bool isPlaceholderShown() const;
    bool isResetShown() const;
    UnavailablePillButton *startButton() const { return m_start; }
    PillButton *resetButton() const { return m_reset; }
    PillButton *addFolderButton() const { return m_addFolder; }
    PillButton *addExclusionButton() const { return m_addExclusion; }
    QComboBox *minSizePicker() const { return m_minSize; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildScanRows();
    void rebuildChips();
    void layoutChips();
    void refreshState();
    // A row's remove button (or Reset) pressed: remove runs, it is heard, and the keyboard that was on the button goes
    // to the same button of the row in its place among rows, else to fallback.
    void removeByKeys(QWidget *button, QWidget *rows, QWidget *fallback, const std::function<void()> &remove,
                      const QString &said);

    DuplicateService &m_service;
    QScrollArea *m_scanScroll = nullptr;
    QWidget *m_scanRows = nullptr;
    QVBoxLayout *m_scanLayout = nullptr;
    QLabel *m_placeholder = nullptr;
    PillButton *m_addFolder = nullptr;
    PillButton *m_reset = nullptr;
    QScrollArea *m_chipScroll = nullptr;
    QWidget *m_chipArea = nullptr;
    QGridLayout *m_chipGrid = nullptr;
    QList<QWidget *> m_chipWidgets;
    PillButton *m_addExclusion = nullptr;
    QComboBox *m_minSize = nullptr;
    UnavailablePillButton *m_start = nullptr;
    int m_chipColumns = 0;
};
