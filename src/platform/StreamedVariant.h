#pragma once

// A value a settings file holds as a streamed QVariant ("@Variant(…)", "@DateTime(…)"), read as QVariant's own
// stream operator reads it, but only where that read is bounded: QDataStream reads lists and maps of variants by
// calling itself for each item, with no limit on the depth, and reserves room for as many items as a list says it
// holds before it reads one. The value is first walked here, each list and map to at most MostDepth levels and each
// count checked against the bytes left; Qt reads it only when the walk found it bounded. Keeps no state; any thread.

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QVariant>

#include <optional>

class StreamedVariant
{
public:
    // Deeper than any value a program writes into its settings.
    static constexpr int MostDepth = 64;

    // The value bytes stream at version, as `QDataStream >> QVariant` reads it; nothing, with why, when reading it
    // is not bounded: it nests deeper than MostDepth, or holds a value of a type whose own reader is not known to be
    // bounded (an image, a pen, a user's type).
    static std::optional<QVariant> read(const QByteArray &bytes, QDataStream::Version version, QString *why);
};
