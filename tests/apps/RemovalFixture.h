#pragma once

// An App Manager fixture whose removals really happen: a Trash folder of its own, an administrator
// runner that runs the move itself (or answers as told), no running applications and an in-memory log.

#include "AppsFixture.h"
#include "FakeAdminRunner.h"
#include "FakeRunningApplications.h"
#include "FakeSizeProbe.h"
#include "FakeTrash.h"
#include "MemoryLogSink.h"

#include "apps/AppManagerController.h"
#include "foundation/HistoryService.h"

struct RemovalFixture : AppsFixture {
    FakeSizeProbe probe;
    FakeTrash trash;
    FakeAdminRunner admin;
    FakeRunningApplications running;
    MemoryLogSink log;

    RemovalFixture() { trash.setTrashFolder(tree.folder(QStringLiteral("trash"))); }

    // A bundle of the given size with one data folder named after its identifier per item size.
    QString addApp(const QString &name, qint64 size, const QList<qint64> &items = {})
    {
        const QString identifier = QStringLiteral("com.") + name.toLower() + QStringLiteral(".app");
        const QString path = bundle(name + QStringLiteral(".app"), name, identifier);
        tree.file(QStringLiteral("Applications/") + name + QStringLiteral(".app/Contents/MacOS/bin"), 10);
        probe.setSize(path, size);
        // Items in the identifier-named folders the inventory knows, one each.
        const char *folders[] = {".var/app", ".cache", ".config", ".local/share", ".local/state"};
        for (qsizetype i = 0; i < items.size(); ++i)
            probe.setSize(homeFolder(QLatin1String(folders[i]) + u'/' + identifier), items.at(i));
        return path;
    }

    RealInstalledApp loaded(const QString &name)
    {
        if (!appNamed(name))
            load();
        return *appNamed(name);
    }

    // The sheet's Uninstall for the app, as the page runs it; the result once it shows.
    std::optional<UninstallResult> uninstallThroughSheet(AppManagerController &controller, const RealInstalledApp &app)
    {
        controller.selectApp(app.id);
        controller.openUninstallSheet();
        controller.uninstall();
        if (!QTest::qWaitFor([&] { return !controller.isBusy(); }, 5000))
            return std::nullopt;
        return controller.uninstallResult();
    }
};
