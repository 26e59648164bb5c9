#pragma once

// An error a file operation hands back instead of throwing: a domain, a code and a message a person can
// read. POSIX errors carry errno as their code.

#include <QMetaType>
#include <QString>

struct FileError {
    static constexpr char PosixDomain[] = "POSIX";
    static constexpr char TrashDomain[] = "Quillmere.Trash";
    static constexpr char AdminTrashDomain[] = "Quillmere.AdminTrash";

    QString domain;
    int code = 0;
    QString message;

    // The system's text for errnoCode when message is empty.
    static FileError posix(int errnoCode, const QString &message = {});
    // The errno of a POSIX error, else 0.
    int systemError() const { return domain == QLatin1String(PosixDomain) ? code : 0; }
};

Q_DECLARE_METATYPE(FileError)
