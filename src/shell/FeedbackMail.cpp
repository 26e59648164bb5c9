/*
 * Builds support mail as a mailto: URL and opens it through UrlOpener. The subject is a fixed
 * prefix. The body is a prompt followed by a system-information block read from BundleInfo and
 * SystemInfo. Each part is percent-encoded, so the text cannot add or cut URL fields. An address
 * or URL that fails to build ends the attempt without a message.
 */
#include "FeedbackMail.h"

#include "platform/PlatformText.h"
#include "platform/SystemInfo.h"
#include "platform/UrlOpener.h"
#include "shell/BundleInfo.h"
#include "shell/ProgramLinks.h"

#include <QLocale>
#include <QStringList>

void FeedbackMail::reportBug()
{
    openSupportMail(bugSubject(), bugBody());
}

void FeedbackMail::requestFeature()
{
    openSupportMail(featureSubject(), featureBody());
}

QString FeedbackMail::bugBody()
{
    return QStringLiteral("Please describe the bug below this line:\n\n\n\nSteps to reproduce (if you can):\n\n\n\n")
        + systemInfoBlock();
}

QString FeedbackMail::featureBody()
{
    return QStringLiteral("Please describe the feature you'd like below this line:\n\n\n\n"
                          "Why it would be useful:\n\n\n\n")
        + systemInfoBlock();
}

QString FeedbackMail::systemInfoBlock()
{
    return systemInfoBlock(BundleInfo::infoDictionary());
}

QString FeedbackMail::systemInfoBlock(const QVariantMap &info)
{
    // A missing or non-text value shows as "?", so the block keeps its shape, for example
    // "Quillmere ? (build ?)".
    const QString version = BundleInfo::text(info, BundleInfo::VersionKey).value_or(QStringLiteral("?"));
    const QString build = BundleInfo::text(info, BundleInfo::BuildKey).value_or(QStringLiteral("?"));
    const QString osVersion = SystemInfo::instance().osVersion();
    QString os = PlatformText::osName();
    // An empty OS version leaves only the OS name, with no trailing space.
    if (!osVersion.isEmpty())
        os += u' ' + osVersion;
    const QStringList lines{
        QStringLiteral("---"),
        QStringLiteral("System info (don't edit):"),
        QStringLiteral("Quillmere ") + version + QStringLiteral(" (build ") + build + u')',
        os,
        PlatformText::computerModelLabel() + hardwareModel(),
        QStringLiteral("Locale: ") + QLocale::system().name(),
        QStringLiteral("---"),
    };
    // Lines are joined with single line feeds, so there is none after the closing marker.
    return lines.join(u'\n');
}

QString FeedbackMail::hardwareModel()
{
    const QString model = SystemInfo::instance().machineModel();
    return model.isEmpty() ? QStringLiteral("Unknown") : model;
}

QByteArray FeedbackMail::percentEncoded(const QString &text)
{
    // QUrl leaves exactly the unreserved characters (letters, digits, "-._~") as they are.
    return QUrl::toPercentEncoding(text);
}

QUrl FeedbackMail::mailUrl(const QString &address, const QString &subject, const QString &body)
{
    // A blank or whitespace-only address gives an invalid URL, which openSupportMail treats as
    // nothing to open.
    if (address.trimmed().isEmpty())
        return {};
    // Encoded too, so an address setting holding "?" or "&" cannot add fields to the message.
    const QByteArray text = QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(address, "@")
        + QByteArrayLiteral("?subject=")
        + percentEncoded(subject) + QByteArrayLiteral("&body=") + percentEncoded(body);
    // StrictMode rejects malformed escapes rather than repairing them, and the scheme check turns
    // any other parse result into an invalid URL.
    const QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("mailto"))
        return {};
    return url;
}

void FeedbackMail::openSupportMail(const QString &subject, const QString &body)
{
    const QUrl url = mailUrl(ProgramLinks::supportMailAddress(), subject, body);
    // Failure is silent: the user sees no error.
    if (!url.isValid())
        return;
    UrlOpener::instance().open(url);
}
