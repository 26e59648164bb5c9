#include "BrowserPathEditor.h"

#include "platform/FileName.h"
#include "platform/FileStatus.h"

#include <QUrl>

bool BrowserPathEditor::setInput(const QString &text)
{
    if (m_input == text)
        return false;
    m_input = text;
    m_error.reset();
    return true;
}

void BrowserPathEditor::begin(const QString &current)
{
    m_input = current;
    m_editing = true;
}

void BrowserPathEditor::toggle(const QString &current)
{
    if (!m_editing)
        begin(current);
    else
        m_editing = false;
}

std::optional<BrowserPathEditor::Found> BrowserPathEditor::submit(const QString &home)
{
    const QString path = convertPathInput(m_input, home);
    // A relative text would be looked up against the program's working folder: never a place the
    // user meant, so it is not found.
    // The existence test follows links: a dangling link is not found, a link to a folder opens the folder.
    const FileStatus status = path.startsWith(u'/') ? FileStatus::ofTarget(path) : FileStatus{};
    if (!status.exists) {
        m_error = path;
        return std::nullopt;
    }
    m_error.reset();
    m_editing = false;
    return Found{path, status.isDirectory()};
}

void BrowserPathEditor::cancel(const QString &current)
{
    m_editing = false;
    m_input = current;
    m_error.reset();
}

void BrowserPathEditor::close()
{
    m_editing = false;
    m_error.reset();
}

bool BrowserPathEditor::clearError()
{
    if (!m_error)
        return false;
    m_error.reset();
    return true;
}

QString BrowserPathEditor::convertPathInput(const QString &text, const QString &home)
{
    QString path = text.trimmed();
    if (path.startsWith(u'~'))
        path = home + path.mid(1);
    if (path.startsWith(QLatin1StringView("file://"))) {
        const QUrl url(path, QUrl::StrictMode);
        if (url.isValid()) {
            // Decoded as bytes, so escapes of a name that is not UTF-8 give that name back.
            const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
            path = withoutTrailingSlashes(FileName::decode(bytes));
        }
    }
    for (QChar quote : {u'"', u'\''}) {
        if (path.startsWith(quote) && path.endsWith(quote)) {
            path = path.size() >= 2 ? path.mid(1, path.size() - 2) : QString();
            break;
        }
    }
    return path;
}

QString BrowserPathEditor::withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}
