#pragma once

// The copy half of a move across file systems, run in a forked child that the kernel kills (SIGXFSZ, no core) once it
// has written 1 MiB, as a crash or a power cut would end it part of the way through.

#include <QByteArray>

#include <sys/types.h>

namespace CutShortCopy {

// Starts the child that copies from to to: its id for the caller to wait for, or -1 when it could not start.
pid_t start(const QByteArray &from, const QByteArray &to);
// Starts it and waits: true when the child ended killed for the size, as meant.
bool run(const QByteArray &from, const QByteArray &to);

} // namespace CutShortCopy
