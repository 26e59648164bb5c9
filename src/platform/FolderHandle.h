#pragma once

// One folder held open by a descriptor. It is opened without following a symbolic link at its last
// component, and entries are looked at, listed and descended only relative to it, so a later change to
// its path (a folder swapped for a link) cannot redirect what is done through it. Move-only; one thread
// at a time.

#include "platform/FileDescriptor.h"
#include "platform/FileStatus.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <optional>
#include <utility>

class FolderHandle
{
public:
    FolderHandle() = default;

    // error() says why it is not open: ELOOP or ENOTDIR for a link or anything but a folder.
    static FolderHandle open(const QString &path);
    // The folder name inside this one, also never through a link.
    FolderHandle child(const QByteArray &name) const;
    // The folder a descriptor names (one opened with O_PATH too), opened anew for listing.
    static FolderHandle reopen(int descriptor);
    // The folder path leads to now, links followed on the way, then opened anew for listing.
    static FolderHandle reach(const QByteArray &path);
    // The folder this one lies in now: whoever trusts it checks first that it is the one expected.
    FolderHandle parent() const;

    bool isOpen() const { return m_descriptor.isOpen(); }
    int error() const { return m_error; }
    int descriptor() const { return m_descriptor.get(); }

    FileStatus status() const;
    // The entry itself, never what a link points to.
    FileStatus entryStatus(const QByteArray &name) const;
    // Entry names without "." and ".."; nothing when the folder cannot be read.
    std::optional<QByteArrayList> names() const;

private:
    // The folder just opened, or none with the errno of the failed open.
    explicit FolderHandle(FileDescriptor descriptor);
    FolderHandle(FileDescriptor descriptor, int error)
        : m_descriptor(std::move(descriptor))
        , m_error(error)
    {
    }

    FileDescriptor m_descriptor;
    int m_error = 0;
};
