/*
 * Fixed names posted through NotificationCenter; an observer compares the name it receives against
 * one of these.
 */
#pragma once

// Names of the program's notifications, posted through NotificationCenter.

#include <QLatin1StringView>

namespace NotificationNames {

// Views of literals, built at compile time; a sender and its observers must use the same constant
// for the names to match.
inline constexpr QLatin1StringView OpenSettings("Quillmere.openSettings");
inline constexpr QLatin1StringView OpenShortcuts("Quillmere.openShortcuts");
inline constexpr QLatin1StringView OpenHistory("Quillmere.openHistory");
inline constexpr QLatin1StringView OpenOnboarding("Quillmere.openOnboarding");
inline constexpr QLatin1StringView ReportBug("Quillmere.reportBug");
inline constexpr QLatin1StringView RequestFeature("Quillmere.requestFeature");
inline constexpr QLatin1StringView Navigate("Quillmere.navigate");
inline constexpr QLatin1StringView Rescan("Quillmere.rescan");
inline constexpr QLatin1StringView NewFolder("Quillmere.newFolder");

} // namespace NotificationNames
