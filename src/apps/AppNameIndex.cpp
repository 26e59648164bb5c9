/*
 * Indexes a set of app names so that other text, such as a leftover's name, can be checked against
 * them. The constructor reads each name two ways: as runs of letters and digits, and as those runs
 * split again at case changes. add() stores each reading as a Name and records it in three
 * lookups: by form (lowercase text or joined words), by word, and a list of hyphenated names.
 * isName looks for an exact form, relatesByWords looks for a shared run of words among candidates
 * drawn from the lookups, and holdsHyphenatedName looks for a substring. Generic words alone never
 * make a match. Every query skips the names in except.
 */
#include "apps/AppNameIndex.h"

#include "apps/GhostRules.h"

#include <algorithm>

namespace {

// Words that many unrelated apps share in their names, ids and launchers, so a leftover that has one in
// common with an installed app is no more likely to be its data. The shared namespaces (github, gnome, kde,
// ...) are GhostRules' and count too.
const QSet<QString> GenericWords{
    // What kind of program it is.
    QStringLiteral("app"), QStringLiteral("apps"), QStringLiteral("application"), QStringLiteral("applications"),
    QStringLiteral("desktop"), QStringLiteral("client"), QStringLiteral("browser"), QStringLiteral("viewer"),
    QStringLiteral("editor"), QStringLiteral("player"), QStringLiteral("manager"), QStringLiteral("studio"),
    QStringLiteral("tool"), QStringLiteral("tools"), QStringLiteral("utility"), QStringLiteral("utilities"),
    QStringLiteral("settings"), QStringLiteral("helper"), QStringLiteral("daemon"), QStringLiteral("service"),
    QStringLiteral("server"), QStringLiteral("agent"), QStringLiteral("launcher"), QStringLiteral("portal"),
    QStringLiteral("plugin"), QStringLiteral("plugins"), QStringLiteral("extension"), QStringLiteral("extensions"),
    QStringLiteral("addon"), QStringLiteral("addons"), QStringLiteral("applet"), QStringLiteral("tray"),
    QStringLiteral("indicator"), QStringLiteral("gui"), QStringLiteral("cli"), QStringLiteral("ui"),
    QStringLiteral("core"), QStringLiteral("main"), QStringLiteral("lite"), QStringLiteral("pro"),
    QStringLiteral("data"), QStringLiteral("config"), QStringLiteral("cache"), QStringLiteral("state"),
    // What it runs on or is made with.
    QStringLiteral("linux"), QStringLiteral("gnu"), QStringLiteral("unix"), QStringLiteral("x11"),
    QStringLiteral("wayland"), QStringLiteral("gtk"), QStringLiteral("gtk3"), QStringLiteral("gtk4"),
    QStringLiteral("qt"), QStringLiteral("qt5"), QStringLiteral("qt6"), QStringLiteral("electron"),
    QStringLiteral("tauri"), QStringLiteral("flutter"), QStringLiteral("java"), QStringLiteral("python"),
    QStringLiteral("python3"), QStringLiteral("node"), QStringLiteral("nodejs"), QStringLiteral("wine"),
    QStringLiteral("mono"), QStringLiteral("dotnet"), QStringLiteral("web"), QStringLiteral("webapp"),
    QStringLiteral("appimage"), QStringLiteral("flatpak"), QStringLiteral("snap"), QStringLiteral("native"),
    QStringLiteral("x86"), QStringLiteral("x64"), QStringLiteral("amd64"), QStringLiteral("arm64"),
    QStringLiteral("aarch64"), QStringLiteral("i386"), QStringLiteral("windows"), QStringLiteral("macos"),
    // Which build of it.
    QStringLiteral("beta"), QStringLiteral("alpha"), QStringLiteral("nightly"), QStringLiteral("stable"),
    QStringLiteral("dev"), QStringLiteral("devel"), QStringLiteral("preview"), QStringLiteral("canary"),
    QStringLiteral("insiders"), QStringLiteral("snapshot"), QStringLiteral("release"), QStringLiteral("git"),
    QStringLiteral("latest"), QStringLiteral("next"), QStringLiteral("community"), QStringLiteral("edition"),
    QStringLiteral("free"), QStringLiteral("open"), QStringLiteral("portable"),
    // Commands and places of a launcher, which run or hold any program.
    QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("env"), QStringLiteral("exec"),
    QStringLiteral("sleep"), QStringLiteral("export"), QStringLiteral("test"), QStringLiteral("true"),
    QStringLiteral("false"), QStringLiteral("cd"), QStringLiteral("nice"), QStringLiteral("ionice"),
    QStringLiteral("taskset"), QStringLiteral("nohup"), QStringLiteral("setsid"), QStringLiteral("sudo"),
    QStringLiteral("pkexec"), QStringLiteral("run"), QStringLiteral("user"), QStringLiteral("scope"),
    QStringLiteral("systemd"), QStringLiteral("gamemoderun"), QStringLiteral("mangohud"), QStringLiteral("firejail"),
    QStringLiteral("proxychains"), QStringLiteral("proxychains4"), QStringLiteral("distrobox"), QStringLiteral("enter"),
    QStringLiteral("start"), QStringLiteral("xdg"), QStringLiteral("usr"), QStringLiteral("bin"),
    QStringLiteral("local"), QStringLiteral("opt"), QStringLiteral("home"),
    // Words that join others.
    QStringLiteral("the"), QStringLiteral("for"), QStringLiteral("and"), QStringLiteral("of"), QStringLiteral("my"),
    QStringLiteral("new"), QStringLiteral("to"), QStringLiteral("with"), QStringLiteral("by")};

// Whether part appears in whole as a run of consecutive words.
bool holdsInARow(const QStringList &whole, const QStringList &part)
{
    // An empty part, or one longer than whole, never counts, so a reading with no words matches
    // nothing.
    if (part.isEmpty() || part.size() > whole.size())
        return false;
    // std::search finds part only as a contiguous run: ["obs","studio"] is held in
    // ["obs","studio","backup"] but not in ["obs","x","studio"].
    return std::search(whole.cbegin(), whole.cend(), part.cbegin(), part.cend()) != whole.cend();
}

} // namespace

AppNameIndex::AppNameIndex(const QSet<QString> &names)
{
    m_names.reserve(names.size());
    QSet<QString> seen;
    for (const QString &name : names) {
        // Lookups use lowercase text, so "Firefox" and "firefox" make a single entry.
        const QString text = name.toLower();
        const QStringList plain = words(text);
        const QStringList cased = caseWords(name);
        // One entry per reading: the same name in two cases reads once, and a name without case words once.
        if (!seen.contains(text)) {
            seen.insert(text);
            add(text, plain);
        }
        // A second entry is added only when case splitting changes the reading: "OpenOffice" gives
        // ["openoffice"] and ["open","office"], both stored under the text "openoffice".
        if (cased != plain) {
            // The key joins the text and the cased words with a newline, so it cannot collide with
            // a plain text key that is already in seen.
            const QString key = text + u'\n' + cased.join(u' ');
            if (!seen.contains(key)) {
                seen.insert(key);
                add(text, cased);
            }
        }
    }
}

void AppNameIndex::add(const QString &text, const QStringList &nameWords)
{
    // A reading made only of generic words is dropped entirely, so names such as "Settings" or
    // "GTK Tools" cannot match anything.
    if (nameWords.isEmpty() || allGeneric(nameWords))
        return;
    Name name{text, nameWords, nameWords.join(QString())};
    const int index = int(m_names.size());
    m_byForm[name.text].append(index);
    // Joined words add a second form only when they differ from the text: "obs studio" is also
    // found as "obsstudio".
    if (name.joined != name.text)
        m_byForm[name.joined].append(index);
    QSet<QString> seen;
    for (const QString &word : std::as_const(name.words)) {
        // Words are deduplicated per name, so a repeated word lists its index only once.
        if (!seen.contains(word)) {
            seen.insert(word);
            m_byWord[word].append(index);
        }
    }
    // Only hyphenated names of at least 6 characters are searched as substrings in
    // holdsHyphenatedName, which keeps short names out of that test.
    if (name.text.contains(u'-') && name.text.size() >= 6)
        m_hyphenated.append(index);
    m_names.append(std::move(name));
}

QStringList AppNameIndex::words(const QString &text)
{
    QStringList found;
    QString word;
    for (const QChar c : text) {
        // Every character that is not a letter or digit ends a word and is dropped: "Foo-Bar 2"
        // gives ["foo","bar","2"].
        if (c.isLetterOrNumber()) {
            word += c.toLower();
        } else if (!word.isEmpty()) {
            found.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        found.append(word);
    return found;
}

QStringList AppNameIndex::caseWords(const QString &text)
{
    QStringList found;
    // The runs of letters and digits, as words() reads them, each then split where its case says.
    QString run;
    const auto split = [&found](const QString &whole) {
        QStringList pieces;
        qsizetype start = 0;
        for (qsizetype i = 1; i < whole.size(); ++i) {
            const QChar before = whole.at(i - 1);
            const QChar at = whole.at(i);
            // Whether the character after the current one is lowercase decides where a run of
            // capitals ends: in "XMLParser" the piece breaks before "P", giving "xml" and
            // "parser".
            const bool next = i + 1 < whole.size() ? whole.at(i + 1).isLower() : false;
            // A piece begins at a capital after a lowercase letter or digit, at the last capital
            // of a run that is followed by lowercase, or at a digit after a letter: "Gimp2" gives
            // "gimp" and "2".
            const bool begins = (at.isUpper() && (before.isLower() || before.isDigit()))
                || (at.isUpper() && before.isUpper() && next) || (at.isDigit() && before.isLetter());
            if (begins) {
                pieces.append(whole.mid(start, i - start).toLower());
                start = i;
            }
        }
        pieces.append(whole.mid(start).toLower());
        // The split is kept only when it yields several pieces, the whole run is not itself
        // generic, and some piece is not generic; otherwise the run stays as one lowercase word.
        if (pieces.size() > 1 && !isGenericWord(whole.toLower()) && !allGeneric(pieces))
            found.append(pieces);
        else
            found.append(whole.toLower());
    };
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            run += c;
        } else if (!run.isEmpty()) {
            split(run);
            run.clear();
        }
    }
    if (!run.isEmpty())
        split(run);
    return found;
}

bool AppNameIndex::isGenericWord(const QString &word)
{
    // Words shorter than 2 characters, listed words, shared namespaces, and all-digit words such
    // as "2024" carry no meaning of their own.
    if (word.size() < 2 || GenericWords.contains(word) || GhostRules::isSharedNamespace(word))
        return true;
    return std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.isDigit(); });
}

bool AppNameIndex::allGeneric(const QStringList &words)
{
    return std::all_of(words.cbegin(), words.cend(), [](const QString &word) { return isGenericWord(word); });
}

bool AppNameIndex::isOther(int index, const QSet<QString> &except) const
{
    // except is compared with the stored lowercase text, so it must hold lowercase names to
    // exclude any; an empty except excludes nothing.
    return except.isEmpty() || !except.contains(m_names.at(index).text);
}

bool AppNameIndex::isName(const QString &text, const QSet<QString> &except) const
{
    const QString lowered = text.toLower();
    const QStringList own = words(lowered);
    if (own.isEmpty() || allGeneric(own))
        return false;
    // The text matches when either its lowercase form or its joined words equal a stored form:
    // "Open Office" matches "OpenOffice" through "openoffice".
    for (const QString &form : {lowered, own.join(QString())}) {
        for (const int index : m_byForm.value(form)) {
            if (isOther(index, except))
                return true;
        }
    }
    return false;
}

bool AppNameIndex::relatesByWords(const QString &text, const QSet<QString> &except) const
{
    const QStringList plain = words(text);
    if (relatesByWords(plain, except))
        return true;
    const QStringList cased = caseWords(text);
    // The case reading is tried only when it differs from the plain one, which avoids testing the
    // same words twice.
    return cased != plain && relatesByWords(cased, except);
}

bool AppNameIndex::relatesByWords(const QStringList &own, const QSet<QString> &except) const
{
    if (own.isEmpty())
        return false;
    const QString joined = own.join(QString());
    // Only names that share a word with text that is not generic, or whose joined words are one of text's, can
    // relate to it.
    QSet<int> candidates;
    // Generic words add no candidates, so a shared "app" or "linux" alone never puts a name up for
    // comparison.
    for (const QString &word : own) {
        if (isGenericWord(word))
            continue;
        for (const int index : m_byWord.value(word))
            candidates.insert(index);
        for (const int index : m_byForm.value(word))
            candidates.insert(index);
    }
    // Names that have this text's joined words as one of their own words are candidates too:
    // ["libre","office"] reaches "LibreOffice Calc" through "libreoffice".
    for (const int index : m_byWord.value(joined))
        candidates.insert(index);
    for (const int index : std::as_const(candidates)) {
        if (!isOther(index, except))
            continue;
        const Name &name = m_names.at(index);
        // The side held by the other decides: generic words alone make no likeness.
        if ((holdsInARow(name.words, own) && !allGeneric(own)) || (holdsInARow(own, name.words))
            || (own.contains(name.joined) && !isGenericWord(name.joined))
            || (name.words.contains(joined) && !isGenericWord(joined)))
            return true;
    }
    return false;
}

bool AppNameIndex::holdsHyphenatedName(const QString &text, const QSet<QString> &except) const
{
    const QString lowered = text.toLower();
    for (const int index : m_hyphenated) {
        // This is a plain substring test on the lowercased text, so a stored "gnome-boxes" is
        // found inside "org.gnome-boxes.cache".
        if (isOther(index, except) && lowered.contains(m_names.at(index).text))
            return true;
    }
    return false;
}
