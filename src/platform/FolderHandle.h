#pragma once

// One folder held open by a descriptor. It is opened without following a symbolic link at its last
// component, and entries are looked at, listed and descended only relative to it, so a later change to
// its path (a folder swapped for a link) cannot redirect what is done through it. Move-only; one thread
// at a time.

#include "platform/FileStatus.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <optional>

class FolderHandle
{
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle &&other) noexcept;
    FolderHandle &operator=(FolderHandle &&other) noexcept;
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    // error() says why it is not open: ELOOP or ENOTDIR for a link or anything but a folder.
    static FolderHandle open(const QString &path);
    // The folder name inside this one, also never through a link.
    FolderHandle child(const QByteArray &name) const;
    // The folder a descriptor names (one opened with O_PATH too), opened anew for listing.
    static FolderHandle reopen(int descriptor);
    // The folder this one lies in now: whoever trusts it checks first that it is the one expected.
    FolderHandle parent() const;

    bool isOpen() const { return m_descriptor >= 0; }
    int error() const { return m_error; }
    int descriptor() const { return m_descriptor; }

    FileStatus status() const;
    // The entry itself, never what a link points to.
    FileStatus entryStatus(const QByteArray &name) const;
    // Entry names without "." and ".."; nothing when the folder cannot be read.
    std::optional<QByteArrayList> names() const;

private:
    explicit FolderHandle(int descriptor, int error) : m_descriptor(descriptor), m_error(error) {}

    int m_descriptor = -1;
    int m_error = 0;
};
