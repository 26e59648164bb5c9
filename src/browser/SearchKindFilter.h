#pragma once

// The Search page's kind filters: their keys, labels and symbols in chip order, and which results
// each one lets through. Pure functions, safe from any thread.

#include "browser/SearchResult.h"

#include <QList>
#include <QString>

class SearchKindFilter
{
public:
    struct Kind {
        QString key;
        QString label;
        QString symbol;
    };

    SearchKindFilter() = delete;

    // "all", "images", "documents", "archives", "media", "folders".
    static const QList<Kind> &kinds();
    // The extensions of one of the four extension kinds; empty for any other key.
    static QStringList extensions(const QString &key);

    // "all" and unknown keys let everything through; an extension kind compares ext exactly (folders
    // included), "folders" takes the folders.
    static bool matches(const SearchResult &result, const QString &key);
    static QList<SearchResult> filter(const QList<SearchResult> &results, const QString &key);
};
