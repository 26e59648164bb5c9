#pragma once

// Where feedback mail and the About window's links go. Each is a setting: a value stored under its
// key wins, else the address built into the program. GUI thread (reads SettingsStore).

#include <QString>

class ProgramLinks
{
public:
    ProgramLinks() = delete;

    static QString supportMailAddress();
    static QString websiteURL();
    // "privacy.html" and "terms.html" at the root of the web site.
    static QString privacyURL();
    static QString termsURL();

    static constexpr const char *SupportMailAddressKey = "links.supportMailAddress";
    static constexpr const char *WebsiteKey = "links.website";
    static constexpr const char *DefaultSupportMailAddress = "support@quillmere.app";
    static constexpr const char *DefaultWebsite = "https://quillmere.app/";
};
