/*
 * Runs each listing as one task on the blocking pool, reading the folder in growing parts and
 * posting each part to the GUI thread as it is read. Every listing has its own number and stop
 * flag. A posted part or final report is dropped on arrival unless its number is still m_current
 * and the listing still runs, so a later start or a stop discards anything late. The name index is
 * built on the worker and handed over with finished.
 */
#include "FolderListing.h"

#include "platform/DirectoryStream.h"
#include "platform/JobPools.h"
#include "platform/MainThread.h"

#include <algorithm>

FolderListing::FolderListing(QObject *parent)
    : QObject(parent)
{
}

FolderListing::~FolderListing()
{
    stop();
}

quint64 FolderListing::start(const QString &folder, bool includeDotNames)
{
    stop();
    // Numbers only grow, so a later listing never shares a number with one still posting.
    const quint64 listing = ++m_current;
    m_running = true;
    // A fresh flag per listing: stopping sets only this one, and the task's copy outlives the
    // reset of m_stop.
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    m_stop = stopped;
    const QPointer<FolderListing> self = MainThread::guard(this);
    JobPools::blocking().start([self, folder, includeDotNames, listing, stopped] {
        const auto isStopped = [stopped] { return stopped->load(std::memory_order_relaxed); };
        DirectoryStream stream(folder, includeDotNames, isStopped);
        const bool readable = stream.isOpen();
        const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
        qsizetype partSize = FirstPartSize;
        // Indexed here: a million names hashed where the window paints would hold it up.
        QHash<QString, qsizetype> names;
        while (!stream.atEnd() && !isStopped()) {
            const QList<DirectoryEntry> entries = stream.next(partSize);
            // Parts double from FirstPartSize: 512, 1024, 2048 and so on, up to 16384.
            partSize = std::min(partSize * 2, MaxPartSize);
            QList<ListedItem> part;
            part.reserve(entries.size());
            for (const DirectoryEntry &entry : entries) {
                if (!entry.status.exists)
                    continue;
                // Each name's place is the count of kept entries before it, matching the order in
                // which items are posted.
                names.insert(entry.name, names.size());
                part.append(ListedItem::from(prefix + entry.name, entry.name, entry.status));
            }
            // A part whose every entry failed its look is not posted.
            if (part.isEmpty())
                continue;
            MainThread::post(self, [listing, part = std::move(part)](FolderListing *owner) {
                if (listing == owner->m_current && owner->m_running)
                    Q_EMIT owner->partListed(listing, part);
            });
        }
        if (isStopped())
            return;
        MainThread::post(self, [listing, readable, names = std::move(names)](FolderListing *owner) mutable {
            if (listing != owner->m_current || !owner->m_running) {
                JobPools::release(std::move(names));
                return;
            }
            // Cleared before emitting, so a slot that starts another listing keeps its new flag
            // instead of having it reset here.
            owner->m_running = false;
            owner->m_stop.reset();
            Q_EMIT owner->finished(listing, readable, names);
            JobPools::release(std::move(names));
        });
    });
    return listing;
}

void FolderListing::stop()
{
    // The worker checks this flag between parts and while reading; with m_running false, any post
    // already queued is dropped on arrival.
    if (m_stop)
        m_stop->store(true, std::memory_order_relaxed);
    m_stop.reset();
    m_running = false;
}

#include "moc_FolderListing.cpp"
