#pragma once

// The locale names are sorted and dates written in: the default locale, except that the C and POSIX
// locales (the default of many minimal installs) give American English. Qt's C locale writes
// "14 Dec 2026, 07:49:18" and its collator sorts by code point whatever case setting it is given.

#include <QCollator>
#include <QLocale>

class DisplayLocale
{
public:
    static QLocale current();
    // Case-insensitive, accents counting, digits compared as characters.
    static QCollator nameCollator();
};
