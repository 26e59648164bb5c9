#pragma once

// Lists one folder on the blocking pool and hands its entries to the GUI thread a part at a time, as they are read, so
// a folder of any size never holds up the window and its first rows show at once. Starting another listing (or
// stopping, or destroying this) ends the one under way: none of its parts arrive after that. Lives on the GUI thread.

#include "foundation/ListedItem.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class FolderListing : public QObject
{
    Q_OBJECT

public:
    explicit FolderListing(QObject *parent = nullptr);
    ~FolderListing() override;

    // Lists folder (names starting with "." only when includeDotNames) and gives the listing's number.
    quint64 start(const QString &folder, bool includeDotNames);
    void stop();
    bool isRunning() const { return m_running; }
    quint64 current() const { return m_current; }

    // The entries read in one part: a first part comes within a moment; each later one twice as many, up to
    // MaxPartSize, so a large folder comes in few parts, each taken in by the GUI thread within a moment.
    static constexpr qsizetype FirstPartSize = 512;
    static constexpr qsizetype MaxPartSize = 16384;

Q_SIGNALS:
    // Entries of the current listing, in the file system's order; entries whose look failed are left out.
    void partListed(quint64 listing, const QList<ListedItem> &items);
    // Every part was given; readable is false when the folder could not be opened. names gives each entry's place in
    // the listing by its name, made on the worker as the parts were read.
    void finished(quint64 listing, bool readable, const QHash<QString, qsizetype> &names);

private:
    quint64 m_current = 0;
    bool m_running = false;
    std::shared_ptr<std::atomic<bool>> m_stop;
};
