#pragma once

// A one-line input for a signed 64-bit number in the system locale. Every change of its text that
// reads as a whole number is stored (valueEdited); letters or an empty text keep the stored value.
// No range beyond 64 bits is enforced. GUI thread.

#include <QLineEdit>

class RenameNumberField : public QLineEdit
{
    Q_OBJECT

public:
    explicit RenameNumberField(const QString &accessibleName, QWidget *parent = nullptr);

    // Shows the value unless the text already reads as it (the caret stays where the user typed).
    void setValue(qint64 value);
    // Whole numbers in the system locale, with or without its group separators.
    static std::optional<qint64> parse(const QString &text);

Q_SIGNALS:
    void valueEdited(qint64 value);
};
