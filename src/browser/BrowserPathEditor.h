#pragma once

// The File Browser's path editor: whether it is open, the text in it and the text last not found, and what a
// typed text names. Owned by the page's model, which says what changed; GUI thread.

#include <QString>

#include <optional>

class BrowserPathEditor
{
public:
    // What a submitted text names: an item that exists, a folder or not.
    struct Found
    {
        QString path;
        bool isFolder = false;
    };

    bool isEditing() const { return m_editing; }
    const QString &input() const { return m_input; }
    const std::optional<QString> &error() const { return m_error; }

    // An edit by the user: clears the error. False when the text is the one there.
    bool setInput(const QString &text);
    // Opens the editor on the folder shown.
    void begin(const QString &current);
    void toggle(const QString &current);
    // Looks up the text: the editor closes on an item that exists; otherwise the converted text is the error.
    std::optional<Found> submit(const QString &home);
    // Closes the editor and puts the folder shown back in it.
    void cancel(const QString &current);
    void close();
    // False when there was no error.
    bool clearError();

    // What submit looks up for a typed text: trimmed, "~" expanded, a file URL turned into its path, one pair of
    // enclosing quotes removed.
    static QString convertPathInput(const QString &text, const QString &home);
    // path without the slashes that end it; "/" stays.
    static QString withoutTrailingSlashes(QString path);

private:
    bool m_editing = false;
    QString m_input;
    std::optional<QString> m_error;
};
