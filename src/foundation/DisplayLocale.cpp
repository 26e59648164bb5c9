/*
 * Gives the display locale, with American English in place of the C locale, and a case-insensitive
 * name collator.
 */
#include "DisplayLocale.h"

QLocale DisplayLocale::current()
{
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QCollator DisplayLocale::nameCollator()
{
    QCollator collator(current());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as characters, so "file10" sorts before "file9".
    collator.setNumericMode(false);
    return collator;
}
