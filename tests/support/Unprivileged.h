#pragma once

// Runs part of a test as an ordinary user, so permission bits bite even when the tests run as root: there the part
// runs in a forked child that has dropped root's rights (descriptors opened before stay usable); otherwise in
// process, since the tests already run as one.

#include <QByteArray>

#include <functional>

#include <sys/types.h>

namespace Unprivileged {

// Whom the part runs as under root: the "nobody" user and group.
constexpr uid_t User = 65534;
constexpr gid_t Group = 65534;

struct Outcome {
    bool ran = false;   // false: the part cannot run as another user here; why says why
    QByteArray failure; // what the part reported; empty when it passed
    QByteArray why;
};

// part returns what went wrong, or nothing.
Outcome run(const std::function<QByteArray()> &part);

// Under root, makes path and everything below it (never through a link) belong to User, so the part runs as its
// owner; otherwise nothing to do. False when a change failed.
bool handOver(const QByteArray &path);

} // namespace Unprivileged
