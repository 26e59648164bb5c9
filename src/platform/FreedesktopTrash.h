#pragma once

// The freedesktop Trash: $XDG_DATA_HOME/Trash for items on the home Trash's mount, otherwise
// $topdir/.Trash/$uid or $topdir/.Trash-$uid at the top of the item's mount (a bind mount of the home's file
// system too: no rename crosses into or out of one). Each item gets a name of its own (the .trashinfo is
// created exclusively first) and moves by a no-replace rename, so nothing already in a Trash is ever
// replaced. Each move holds the item's folder and the home Trash by descriptors opened afresh (a path opened
// without passing a link is its own real path); nothing is kept between moves, so it is safe on any thread.

#include "platform/Trash.h"
#include "platform/TrashFolders.h"

#include <QByteArray>

class FreedesktopTrash : public Trash
{
public:
    // Empty home: $HOME at each call. Empty dataHome: $XDG_DATA_HOME (when no home is given and it is
    // absolute) or home/.local/share. Without an absolute home every move fails.
    explicit FreedesktopTrash(const QString &home = {}, const QString &dataHome = {});
    ~FreedesktopTrash() override;
    FreedesktopTrash(const FreedesktopTrash &) = delete;
    FreedesktopTrash &operator=(const FreedesktopTrash &) = delete;

    using Trash::moveToTrash;
    TrashOutcome moveToTrash(const QString &path, const std::optional<ItemIdentity> &expected) override;
    QString homeTrashFilesPath() const override;
    QString homeTrashInfoPath() const override;
    TrashReservation reserveTrashSlot(const QString &originalPath) override;
    void releaseReservation(const TrashReservation &reservation) override;

protected:
    // The top folder of the mount that holds folder (walking up while the mount stays the same);
    // empty when it cannot be found. Virtual so tests can stand a folder in for a mount's top.
    virtual QString mountTopDirectory(const QString &folder) const;

private:
    struct Target {
        QByteArray root; // empty: no Trash takes the item, message says why
        bool home = false; // the home Trash, whose folders are made when missing
        QByteArray pathValue;
        int error = 0;
        QString message;
    };

    QByteArray homeTrashRoot() const;
    // makeHomeTrash false: the home Trash's folders are left to the caller, which makes them only when a
    // move finds them missing (one look fewer per move).
    Target targetFor(const QByteArray &folder, const QByteArray &absolute, const TrashFolders::Place &place,
                     bool makeHomeTrash = true) const;

    QString m_home;
    QString m_dataHome;
};
