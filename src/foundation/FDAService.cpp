#include "FDAService.h"

#include "platform/LocalFiles.h"
#include "platform/ProcessRunner.h"
#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QUrl>

#include <chrono>

namespace {

qint64 steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

FDAService &FDAService::shared()
{
    static FDAService *const service = new FDAService(LocalFiles::homePath(), &FolderAccess::probe);
    return *service;
}

FDAService::FDAService(const QString &homePath, FolderProbe probe, QObject *parent)
    : QObject(parent)
    , m_homePath(homePath)
    , m_probe(std::move(probe))
    , m_clock(&steadyMilliseconds)
    , m_quit([] { QCoreApplication::quit(); })
    , m_grantPollTimer(this)
{
    m_grantPollTimer.setInterval(GrantPollIntervalMs);
    connect(&m_grantPollTimer, &QTimer::timeout, this, &FDAService::pollTick);

    // Coming back from the system's settings may bring a grant even when no poll runs.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                recheckAccess();
        });
    }
}

QStringList FDAService::probePaths() const
{
    return {m_homePath + QStringLiteral("/Library/Safari"), m_homePath + QStringLiteral("/Library/Mail")};
}

bool FDAService::probe() const
{
    bool refused = false;
    for (const QString &path : probePaths()) {
        switch (m_probe(path)) {
        case FolderAccess::State::Listable:
            return true;
        case FolderAccess::State::Unlistable:
            refused = true;
            break;
        case FolderAccess::State::Missing:
            break;
        }
    }
    // Nothing on Linux guards these folders, so only a folder that refused its listing means "no".
    return !refused;
}

bool FDAService::hasFullDiskAccess()
{
    if (m_cachedProbeResult)
        return *m_cachedProbeResult;
    const bool granted = probe();
    const bool previous = m_lastProbeResult.value_or(true);
    m_deniedSeen = m_deniedSeen || !granted;
    m_cachedProbeResult = granted;
    m_lastProbeResult = granted;
    if (granted && !previous)
        QMetaObject::invokeMethod(this, [this] { raiseGrantedAfterPrompt(false); }, Qt::QueuedConnection);
    return granted;
}

void FDAService::recheckAccess()
{
    m_cachedProbeResult.reset();
    hasFullDiskAccess();
}

void FDAService::markDenied(const QString &context)
{
    QMetaObject::invokeMethod(
        this,
        [this, context] {
            if (m_deniedContexts.contains(context))
                return;
            m_deniedContexts.insert(context);
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

void FDAService::clearDenied(const QString &context)
{
    QMetaObject::invokeMethod(
        this,
        [this, context] {
            if (m_deniedContexts.remove(context))
                Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

void FDAService::dismiss(const QString &context)
{
    QMetaObject::invokeMethod(
        this,
        [this, context] {
            if (m_dismissedContexts.contains(context))
                return;
            m_dismissedContexts.insert(context);
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

bool FDAService::shouldShowBanner(const QString &context) const
{
    return m_deniedContexts.contains(context) && !m_dismissedContexts.contains(context);
}

void FDAService::openFullDiskAccessSettings()
{
    recheckAccess();
    // Nothing answers this URL on Linux; polling starts all the same.
    UrlOpener::instance().open(QUrl(QString::fromLatin1(SettingsUrl)));
    startGrantPolling();
}

void FDAService::startGrantPolling()
{
    m_grantPollStart = m_clock();
    // One timer, restarted: a second start never leaves two polls running.
    m_grantPollTimer.start();
}

void FDAService::pollTick()
{
    if (m_clock() - m_grantPollStart > GrantPollLimitMs) {
        m_grantPollTimer.stop();
        return;
    }
    m_cachedProbeResult.reset();
    if (!hasFullDiskAccess())
        return;
    m_grantPollTimer.stop();
    // Access that no probe of this run ever found missing was not granted now: there is nothing to
    // announce and no reason to restart (on Linux the probe nearly always answers yes from the start).
    if (!m_deniedSeen)
        return;
    QMetaObject::invokeMethod(this, [this] { raiseGrantedAfterPrompt(true); }, Qt::QueuedConnection);
}

void FDAService::raiseGrantedAfterPrompt(bool clearDeniedContexts)
{
    bool changes = !m_grantedAfterPrompt;
    m_grantedAfterPrompt = true;
    if (clearDeniedContexts && !m_deniedContexts.isEmpty()) {
        m_deniedContexts.clear();
        changes = true;
    }
    if (changes)
        Q_EMIT changed();
}

QString FDAService::relaunchScript()
{
    // The shell is already detached from this process (its own session), so exec leaves no shell behind
    // and needs no job control, which dash lacks anyway.
    return QStringLiteral("sleep 1; exec \"$1\"");
}

QStringList FDAService::relaunchArguments(const QString &executable)
{
    return {QStringLiteral("-c"), relaunchScript(), QString::fromLatin1(RelaunchScriptName), executable};
}

void FDAService::relaunchApp()
{
    const QString executable = QCoreApplication::applicationFilePath();
    ProcessRunner::instance().startDetached(QStringLiteral("/bin/sh"), relaunchArguments(executable));
    // Quit whether or not the new copy could be started, as any other quit request.
    QMetaObject::invokeMethod(this, [this] { m_quit(); }, Qt::QueuedConnection);
}

void FDAService::setGrantPollInterval(int milliseconds)
{
    m_grantPollTimer.setInterval(milliseconds);
}

void FDAService::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void FDAService::setQuitHandler(std::function<void()> quit)
{
    m_quit = std::move(quit);
}

#include "moc_FDAService.cpp"
