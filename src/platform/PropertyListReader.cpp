/*
 * Reads a property list, XML or binary, through libplist into a map of its top-level text values.
 * readStrings reads at most one byte over MaxFileBytes and passes the bytes to parseStrings, which
 * refuses empty or oversized input and any root that is not a dictionary, and frees each string
 * libplist hands back.
 */
#include "platform/PropertyListReader.h"

#include "platform/LocalFiles.h"

#include <plist/plist.h>

#include <cstdlib>

std::optional<QHash<QString, QString>> PropertyListReader::readStrings(const QString &path)
{
    // One byte past the limit tells a file at the limit from a larger one.
    const std::optional<QByteArray> data = LocalFiles::readRegularFilePrefix(path, MaxFileBytes + 1);
    if (!data || data->size() > MaxFileBytes)
        return std::nullopt;
    return parseStrings(*data);
}

std::optional<QHash<QString, QString>> PropertyListReader::parseStrings(const QByteArray &data)
{
    if (data.isEmpty() || data.size() > MaxFileBytes)
        return std::nullopt;
    plist_t root = nullptr;
    // A failed parse leaves root null; the uint32_t cast fits because size is at most one MiB.
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    if (!root)
        return std::nullopt;
    if (plist_get_node_type(root) != PLIST_DICT) {
        plist_free(root);
        return std::nullopt;
    }
    QHash<QString, QString> values;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(root, &iterator);
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        // A null key marks the end of the dictionary.
        plist_dict_next_item(root, iterator, &key, &value);
        if (!key)
            break;
        if (value && plist_get_node_type(value) == PLIST_STRING) {
            char *text = nullptr;
            plist_get_string_val(value, &text);
            if (text)
                values.insert(QString::fromUtf8(key), QString::fromUtf8(text));
            // Key, text and iterator come from libplist's allocations and are released with free.
            std::free(text);
        }
        std::free(key);
    }
    std::free(iterator);
    plist_free(root);
    return values;
}
