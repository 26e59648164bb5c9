/*
 * Recognises an AppImage by its first Size bytes, either read from a regular file through
 * LocalFiles or given directly.
 */
#include "platform/AppImageHeader.h"

#include "platform/LocalFiles.h"

int AppImageHeader::type(QByteArrayView header)
{
    if (header.size() < Size
        || !header.startsWith(QByteArrayView("\x7f"
                                             "ELF"))
        || header.at(8) != 'A' || header.at(9) != 'I')
        return 0;
    // The byte is a char widened to int, so any value other than 1 or 2, a negative one included,
    // gives 0.
    const int type = header.at(10);
    return type == 1 || type == 2 ? type : 0;
}

int AppImageHeader::type(const QString &path)
{
    const std::optional<QByteArray> header = LocalFiles::readRegularFilePrefix(path, Size);
    return header ? type(QByteArrayView(*header)) : 0;
}
