#pragma once

// What a run in flight may leave half done if the process dies: one small file per run in the runs folder
// of the state home, naming the partial copy or the Trash record the item in progress is making. The file
// exists only once something is noted, is locked (flock) by its process for the run's life and goes when
// the run ends, so a start can tell the record of a crashed run from one of a run still going (a second
// login on the same home). Written before each such step and emptied when it ends whole; never synced: a
// crash of the process keeps the page cache, and what a power cut leaves the per-folder sweep finds.
// Rewritten in place, never replaced by a new file: the lock a start looks for is on this very file. A
// write the disk does not take whole puts the last whole state back and is logged once.
// A record belongs to one worker thread (the run's); Scope makes it that thread's current record.

#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <QList>
#include <QString>

class InFlightRecord
{
public:
    // One thing a step may leave half done.
    struct Note
    {
        enum class Kind { PartialCopy, TrashSlot };
        Kind kind = Kind::PartialCopy;
        // The folder the partial copy grows in, or the Trash's root, by the path the step reached it by.
        QByteArray folder;
        // The partial copy's name, or the slot's name in files/ (its record is info/NAME.trashinfo).
        QByteArray name;
        // When a Trash slot was noted (CLOCK_REALTIME_COARSE, as file times): its record is newer.
        qint64 notedSeconds = 0;
        qint64 notedNanoseconds = 0;

        QByteArray line() const;
        // Only a whole, well-formed line; anything else is nothing.
        static bool parse(const QByteArray &line, Note *note);
    };

    // folder empty: runsFolder() when the first note is made.
    explicit InFlightRecord(const QByteArray &folder = {});
    ~InFlightRecord();
    InFlightRecord(const InFlightRecord &) = delete;
    InFlightRecord &operator=(const InFlightRecord &) = delete;

    // $XDG_STATE_HOME/Quillmere/runs (default ~/.local/state/Quillmere/runs), from the environment now.
    static QByteArray runsFolder();

    // Makes a record the current one of the calling thread while it lives.
    class Scope
    {
    public:
        explicit Scope(InFlightRecord *record);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        InFlightRecord *m_previous;
    };
    static InFlightRecord *current();

    // A stretch of work on the current thread that may leave something half done. Each note replaces the
    // step's previous one and is on disk before it returns; what a step noted is named until the outermost
    // step of the thread ends, so an enclosing step keeps what an inner one made (a reserved Trash slot the
    // administrator's move is to fill). Without a current record a step does nothing.
    class Step
    {
    public:
        Step();
        ~Step();
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

        // A partial copy named name about to be made in folder (a path the copy reaches it by). False when the
        // run's record could not take the note (a full or read-only state folder): the copy must not be made,
        // for a crash would leave it where no start looks.
        bool notePartialCopy(const QByteArray &folder, const QByteArray &name);
        // A Trash slot about to be claimed in the Trash at root.
        void noteTrashSlot(const QByteArray &root, const QByteArray &name);

        // Why the last note was not written: its errno and a text naming the record's folder.
        int errorCode() const;
        QString failure() const;

    private:
        bool note(Note note);

        InFlightRecord *m_record;
        qsizetype m_index = -1;
    };

    // A record file's contents, as a start reads them (tests write records the same way).
    static QList<Note> parseContents(const QByteArray &contents);
    static QByteArray contentsOf(const QList<Note> &notes);

private:
    bool write();
    bool open();

    bool failed(const QString &what, int code);

    QByteArray m_folder;
    QByteArray m_path;
    FileDescriptor m_descriptor;
    bool m_failureLogged = false;
    int m_errorCode = 0;
    QString m_failure;
    // What the file holds: the last contents written whole.
    QByteArray m_written;
    int m_depth = 0;
    QList<Note> m_notes;
};
