#pragma once

// The File Browser's bookmarks: the built-in places this system has, and the user's folders kept under
// "fileBrowser.bookmarks". Owned by the page's model; GUI thread.

#include "browser/BuiltinBookmark.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

class BrowserBookmarks
{
public:
    static constexpr QLatin1StringView Setting{"fileBrowser.bookmarks"};

    static QList<BuiltinBookmark> builtin();
    // A user bookmark's shown name: its last path component ("/" for the root).
    static QString name(const QString &path);
    // Opens a file-manager window on path; the answer is ignored.
    static void reveal(const QString &path);

    const QStringList &paths() const { return m_paths; }
    bool contains(const QString &path) const { return m_paths.contains(path); }
    // From the settings; false, and the bookmarks as they were, when the setting holds no list of texts.
    bool load();
    void save() const;
    // Appends and saves path; false when it is bookmarked already.
    bool add(const QString &path);
    void remove(const QString &path);

private:
    QStringList m_paths;
};
