#include "RenameNumberField.h"

#include <QLocale>

RenameNumberField::RenameNumberField(const QString &accessibleName, QWidget *parent)
    : QLineEdit(parent)
{
    setAccessibleName(accessibleName);
    // textChanged, not textEdited: paste tools and input methods change the text without keystrokes.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (const std::optional<qint64> value = parse(text))
            Q_EMIT valueEdited(*value);
    });
}

void RenameNumberField::setValue(qint64 value)
{
    // A half-typed number ("-") in the focused input stays until it reads as one.
    if (parse(text()) == value || (hasFocus() && !parse(text())))
        return;
    const QSignalBlocker blocker(this);
    setText(QLocale::system().toString(value));
}

std::optional<qint64> RenameNumberField::parse(const QString &text)
{
    bool ok = false;
    const QLocale locale = QLocale::system();
    qint64 value = locale.toLongLong(text.trimmed(), &ok);
    if (ok)
        return value;
    value = QLocale::c().toLongLong(text.trimmed(), &ok);
    if (ok)
        return value;
    return std::nullopt;
}

#include "moc_RenameNumberField.cpp"
