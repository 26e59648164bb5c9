#pragma once

// A throw-away applications root and home for App Manager tests, and an AppService pointed at them
// (XDG folders at their defaults under home, no system installation, no system applications folders).

#include "AppBundleFixture.h"
#include "FakeSizeProbe.h"
#include "FixtureTree.h"

#include "apps/AppService.h"

#include <QSignalSpy>
#include <QTest>

struct AppsFixture {
    FixtureTree tree;
    QString root;
    QString home;
    AppService service;

    AppsFixture()
        : root(tree.folder(QStringLiteral("Applications")))
        , home(tree.folder(QStringLiteral("home")))
    {
        service.setApplicationRoots({root});
        service.setHomePath(home);
    }

    QString bundle(const QString &relative, const QString &name, const QString &identifier,
                   AppBundleFixture::Format format = AppBundleFixture::Format::Xml)
    {
        const QString path = root + u'/' + relative;
        return AppBundleFixture::make(path, name, identifier, QStringLiteral("1.0"), format) ? path : QString();
    }
    // A file or folder under home, such as ".cache/com.v.tool" or ".var/app/org.v.App".
    QString homeFile(const QString &relative, qint64 size = 10)
    {
        return tree.file(QStringLiteral("home/") + relative, size);
    }
    QString homeFolder(const QString &relative, qint64 contentSize = 10)
    {
        tree.file(QStringLiteral("home/") + relative + QStringLiteral("/data"), contentSize);
        return home + u'/' + relative;
    }

    // A folder under home that the probe measures at size.
    QString measuredFolder(FakeSizeProbe &probe, const QString &relative, qint64 size)
    {
        const QString path = homeFolder(relative);
        probe.setSize(path, size);
        return path;
    }

    static QStringList paths(const QList<AssociatedFile> &files)
    {
        QStringList found;
        for (const AssociatedFile &file : files)
            found.append(file.path);
        return found;
    }

    bool load()
    {
        service.loadInstalledApps();
        return QTest::qWaitFor([this] { return !service.isLoading(); }, 10000);
    }
    bool scanGhosts()
    {
        service.scanGhosts();
        return QTest::qWaitFor([this] { return !service.isScanningGhosts(); }, 10000);
    }
    std::optional<RealInstalledApp> appNamed(const QString &name) const
    {
        for (const RealInstalledApp &app : service.apps()) {
            if (app.name == name)
                return app;
        }
        return std::nullopt;
    }
    std::optional<GhostApp> ghostFor(const QString &identifier) const
    {
        for (const GhostApp &ghost : service.ghosts()) {
            if (ghost.bundleID == identifier)
                return ghost;
        }
        return std::nullopt;
    }
};
