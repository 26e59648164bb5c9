#pragma once

// What the App Manager benchmarks share: their two arguments, a service over them, and waiting for it.

#include "apps/AppService.h"
#include "platform/FileName.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

// Runs the GUI thread's events until busy() turns false.
template<typename Busy>
void waitWhile(Busy busy)
{
    while (busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// An AppService over ROOT and HOME from the command line; nothing (and the usage printed) without them.
inline std::unique_ptr<AppService> serviceFromArguments(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ROOT HOME\n", argv[0]);
        return nullptr;
    }
    auto service = std::make_unique<AppService>();
    service->setApplicationRoots({FileName::decode(QByteArray(argv[1]))});
    service->setHomePath(FileName::decode(QByteArray(argv[2])));
    return service;
}
