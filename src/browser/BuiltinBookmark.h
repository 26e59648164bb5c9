#pragma once

// One fixed place of the File Browser's sidebar: the name shown, its symbol and its folder.

#include <QString>

struct BuiltinBookmark {
    QString name;
    QString icon; // a SymbolIcon name
    QString path;

    bool operator==(const BuiltinBookmark &other) const = default;
};
