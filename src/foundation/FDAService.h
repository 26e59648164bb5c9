#pragma once

// Whether the program may read protected folders ("Full Disk Access"): a cached probe, the features
// ("contexts") whose last scan ran without access, the notices hidden for this run, a poll for the
// grant after sending the user to System Settings, and the relaunch that lets a fresh process pick the
// grant up. Linux has no such gate: the probe reads "denied" only when a probe folder exists and
// cannot be listed. GUI thread only; owns its poll timer.

#include "platform/FolderAccess.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class FDAService : public QObject
{
    Q_OBJECT

public:
    using FolderProbe = std::function<FolderAccess::State(const QString &path)>;
    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;

    static constexpr int GrantPollIntervalMs = 3000;
    static constexpr qint64 GrantPollLimitMs = 120000;
    static constexpr char SettingsUrl[] =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";
    // The name the relaunch shell gives its script ($0).
    static constexpr char RelaunchScriptName[] = "quillmere-relaunch";

    // Created on first use over $HOME and the real folder probe; never destroyed.
    static FDAService &shared();

    FDAService(const QString &homePath, FolderProbe probe, QObject *parent = nullptr);

    QSet<QString> deniedContexts() const { return m_deniedContexts; }
    QSet<QString> dismissedContexts() const { return m_dismissedContexts; }
    // Access was seen to change from "no" to "yes" during this run (by a probe or the grant poll); never
    // goes back. Access granted from the first probe on never raises it.
    bool grantedAfterPrompt() const { return m_grantedAfterPrompt; }
    bool isGrantPolling() const { return m_grantPollTimer.isActive(); }
    QStringList probePaths() const;

    // The cached answer, else a fresh probe.
    bool hasFullDiskAccess();
    // Drops the cached answer and probes again.
    void recheckAccess();

    // Applied on the next turn of the event loop, so a caller sees the change only after returning.
    void markDenied(const QString &context);
    void clearDenied(const QString &context);
    void dismiss(const QString &context);
    bool shouldShowBanner(const QString &context) const;

    void openFullDiskAccessSettings();
    // Starts the poll, or restarts it with a fresh time limit when it runs.
    void startGrantPolling();
    // Starts a new copy of the program a second from now, then quits this one.
    void relaunchApp();

    // "/bin/sh" and its arguments for starting executable a second later; the path is passed as an
    // argument, never written into the script.
    static QString relaunchScript();
    static QStringList relaunchArguments(const QString &executable);

    // For tests: the poll's period, its clock and what quitting does (QCoreApplication::quit by default).
    void setGrantPollInterval(int milliseconds);
    void setClock(Clock clock);
    void setQuitHandler(std::function<void()> quit);

Q_SIGNALS:
    // Any of deniedContexts, dismissedContexts or grantedAfterPrompt changed.
    void changed();

private:
    bool probe() const;
    void pollTick();
    void raiseGrantedAfterPrompt(bool clearDeniedContexts);

    QString m_homePath;
    FolderProbe m_probe;
    Clock m_clock;
    std::function<void()> m_quit;

    QSet<QString> m_deniedContexts;
    QSet<QString> m_dismissedContexts;
    bool m_grantedAfterPrompt = false;
    QTimer m_grantPollTimer;
    qint64 m_grantPollStart = 0;
    std::optional<bool> m_cachedProbeResult;
    std::optional<bool> m_lastProbeResult;
    // Some probe of this run answered "no": only then can a later "yes" be a grant.
    bool m_deniedSeen = false;
};
