/*
 * Parses AppStream XML with QXmlStreamReader in a single forward pass for each question.
 * newestVersion keeps a stack of element names so that it only picks releases listed under the
 * root's releases. component counts depth so that it only reads the root's own id and desktop
 * launchables. The path-taking functions read at most MaxFileBytes + 1 bytes through LocalFiles,
 * so an oversized file is seen and refused before any parsing. The byte-array forms do the work
 * and also serve data already in memory.
 */
#include "platform/AppMetainfo.h"

#include "platform/LocalFiles.h"

#include <QDateTime>
#include <QXmlStreamReader>

namespace {

// A version longer than this, measured after its whitespace is collapsed, is skipped, and that
// release does not count.
constexpr qsizetype MaxVersionLength = 128;

// Seconds since the epoch from "timestamp", else from an ISO 8601 "date"; nothing when neither reads.
std::optional<qint64> releaseTime(const QXmlStreamAttributes &attributes)
{
    bool ok = false;
    // A timestamp that parses as an integer wins outright, even zero or a negative one. A
    // non-numeric timestamp falls through to the date.
    const qint64 stamp = attributes.value(QLatin1String("timestamp")).toLongLong(&ok);
    if (ok)
        return stamp;
    const QString date = attributes.value(QLatin1String("date")).toString().trimmed();
    if (date.isEmpty())
        return std::nullopt;
    // A full ISO date-time reads directly. Failing that, only the first ten characters are tried
    // as a bare date at midnight UTC, so a date followed by other text still gives that day.
    QDateTime when = QDateTime::fromString(date, Qt::ISODate);
    if (!when.isValid())
        when = QDateTime(QDate::fromString(date.left(10), Qt::ISODate), QTime(0, 0), Qt::UTC);
    if (!when.isValid())
        return std::nullopt;
    return when.toSecsSinceEpoch();
}

} // namespace

std::optional<QString> AppMetainfo::readNewestVersion(const QString &path)
{
    // One byte past the limit is asked for, so a longer file shows up as too large instead of
    // being silently cut short.
    const std::optional<QByteArray> data = LocalFiles::readRegularFilePrefix(path, MaxFileBytes + 1);
    if (!data || data->size() > MaxFileBytes)
        return std::nullopt;
    return newestVersion(*data);
}

std::optional<QString> AppMetainfo::newestVersion(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    std::optional<QString> best;
    std::optional<qint64> bestTime;
    // Element names from the root down to the current element.
    QStringList names;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            names.append(reader.name().toString());
            // Only <component><releases><release>: releases of other components or of artifacts are not the app's.
            // Old appdata files name their root "application".
            const bool isRelease = names.size() == 3
                && (names.at(0) == QLatin1String("component") || names.at(0) == QLatin1String("application"))
                && names.at(1) == QLatin1String("releases") && names.at(2) == QLatin1String("release");
            if (!isRelease)
                continue;
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString version = attributes.value(QLatin1String("version")).toString().simplified();
            if (version.isEmpty() || version.size() > MaxVersionLength)
                continue;
            const std::optional<qint64> time = releaseTime(attributes);
            // The first usable release is always taken. A later one replaces it only when it has a
            // time and that time is strictly greater, or the best so far has none. For example,
            // with releases that are undated, then at 100, then at 100, the second wins and the
            // third ties and loses.
            const bool newer = !best || (time && (!bestTime || *time > *bestTime));
            if (newer) {
                best = version;
                bestTime = time;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The guard keeps an empty stack from being popped.
            if (!names.isEmpty())
                names.removeLast();
        }
    }
    // Any XML error discards even a version already found, so a truncated file gives nothing.
    if (reader.hasError())
        return std::nullopt;
    return best;
}

std::optional<AppMetainfo::Component> AppMetainfo::readComponent(const QString &path)
{
    const std::optional<QByteArray> data = LocalFiles::readRegularFilePrefix(path, MaxFileBytes + 1);
    if (!data || data->size() > MaxFileBytes)
        return std::nullopt;
    return component(*data);
}

std::optional<AppMetainfo::Component> AppMetainfo::component(const QByteArray &xml)
{
    // Trims the id and drops one trailing ".desktop", so "org.vendor.App.desktop" and
    // "org.vendor.App" come out equal.
    const auto withoutDesktop = [](QString id) {
        id = id.trimmed();
        if (id.endsWith(QLatin1String(".desktop")))
            id.chop(8);
        return id;
    };
    QXmlStreamReader reader(xml);
    Component found;
    int depth = 0;
    bool isComponent = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        // Any other root leaves isComponent false, and the rest of the document is only checked
        // for well-formedness. The type is read only from a component root, so an application root
        // keeps an empty type.
        if (depth == 1) {
            isComponent = reader.name() == QLatin1String("component") || reader.name() == QLatin1String("application");
            if (reader.name() == QLatin1String("component"))
                found.type = reader.attributes().value(QLatin1String("type")).toString().trimmed();
            continue;
        }
        // Only the component's own children: ids under <provides>, <extends> or <requires> are other components'.
        if (depth != 2 || !isComponent)
            continue;
        // Only the first direct id counts. A later id is left unread, and its own end tag lowers
        // depth as usual.
        if (reader.name() == QLatin1String("id") && found.id.isEmpty()) {
            found.id = withoutDesktop(reader.readElementText());
            // readElementText has already consumed this element's end tag, which the EndElement
            // branch will never see, so depth is lowered here.
            --depth;
        } else if (reader.name() == QLatin1String("launchable")
                   && reader.attributes().value(QLatin1String("type")) == QLatin1String("desktop-id")) {
            const QString id = withoutDesktop(reader.readElementText());
            // Duplicate launchables are dropped and the first-seen order is kept.
            if (!id.isEmpty() && !found.launchables.contains(id))
                found.launchables.append(id);
            --depth;
        }
    }
    // A document without an id gives nothing, even when it lists launchables.
    if (reader.hasError() || found.id.isEmpty())
        return std::nullopt;
    return found;
}

bool AppMetainfo::Component::isApplication() const
{
    // A missing type reads as empty and counts as an application.
    for (const char *application : {"", "desktop-application", "console-application", "web-application", "desktop"}) {
        if (type == QLatin1String(application))
            return true;
    }
    return false;
}
