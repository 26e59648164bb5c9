#pragma once

// Measures folders for the File Browser with the size walk on the blocking pool. All the probes of one
// listing run under one job token: starting the next listing (or destroying this object) ends exactly
// those, and their results are dropped. Results come back on the GUI thread, tagged with their listing.

#include <QObject>
#include <QString>

#include <memory>

class FolderSizeProbes : public QObject
{
    Q_OBJECT

public:
    explicit FolderSizeProbes(QObject *parent = nullptr);
    ~FolderSizeProbes() override;

    // The current listing's number, counting up from 1.
    quint64 listing() const { return m_listing; }
    // Ends the running probes of the listing left.
    void startListing();
    void measure(const QString &path);

Q_SIGNALS:
    void measured(const QString &path, qint64 size, quint64 listing);

private:
    struct Job;

    void endJob();

    std::shared_ptr<Job> m_job;
    quint64 m_listing = 0;
};
