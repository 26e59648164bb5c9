#pragma once

// Bug reports and feature requests as mail messages: a fixed subject prefix, a prompt and a block of
// system information, handed to the desktop's mail program as a mailto: URL. Opens no connection
// itself. GUI thread.

#include <QString>
#include <QUrl>
#include <QVariantMap>

class FeedbackMail
{
public:
    FeedbackMail() = delete;

    static void reportBug();
    static void requestFeature();

    static QString bugSubject() { return QStringLiteral("[Bug] "); }
    static QString featureSubject() { return QStringLiteral("[Feature Request] "); }
    // The prompt followed by systemInfoBlock().
    static QString bugBody();
    static QString featureBody();

    // Seven lines between "---" markers: program version and build, operating system, machine model
    // and locale. No line feed after the last.
    static QString systemInfoBlock();
    static QString systemInfoBlock(const QVariantMap &info);
    // The machine's model name; "Unknown" when it cannot be read.
    static QString hardwareModel();

    // Every UTF-8 byte except letters, digits and "-._~" as "%XX", so no character of the text can
    // end the subject or body early or change its meaning.
    static QByteArray percentEncoded(const QString &text);
    // "mailto:" + address + "?subject=" + subject + "&body=" + body, both encoded; invalid when the
    // result does not parse (for example a bad address).
    static QUrl mailUrl(const QString &address, const QString &subject, const QString &body);
    // To the support address. A message that cannot be built or opened fails silently.
    static void openSupportMail(const QString &subject, const QString &body);
};
