/*
 * Checks the texts and icons a file listing shows: icon symbol and colour by file kind, kind
 * names, exact byte counts, Trash batch progress, and relative and full dates. Each test passes a
 * value into one formatting function and compares the result with a literal text. Number and date
 * formats follow the default QLocale, which the suite pins to US English. Tests that switch locale
 * capture their result first, then restore US English before comparing, so a failing comparison
 * cannot leave a different locale behind.
 */
#include "TestRegistry.h"

#include "browser/BrowserStatusBar.h"
#include "browser/FileBrowserModel.h"
#include "browser/FileItemIcon.h"
#include "browser/FileItemTexts.h"
#include "browser/PreviewPanel.h"
#include "foundation/DisplayLocale.h"
#include "foundation/DistantPast.h"
#include "foundation/FileSystemService.h"
#include "platform/SymbolIcon.h"

#include <QLocale>
#include <QTest>

namespace {

// Derives ext from the name even for folders, so the data rows can show that a folder is not
// treated by its extension.
FileItem entry(const QString &name, bool folder)
{
    FileItem item;
    item.name = name;
    item.path = "/x/" + name;
    item.isDirectory = folder;
    item.ext = FileSystemService::pathExtension(name);
    return item;
}

} // namespace

class FileBrowserTextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void iconsAndColoursByKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("colour");
        // A folder keeps the folder icon and colour even when its name carries an archive
        // extension.
        QTest::newRow("folder named like an archive") << "Holiday.zip" << true << "folder.fill" << "58a6ff";
        QTest::newRow("tiff") << "photo.tiff" << false << "photo.fill" << "8b949e";
        QTest::newRow("png") << "shot.png" << false << "photo.fill" << "3fb950";
        QTest::newRow("wmv") << "clip.wmv" << false << "film.fill" << "8b949e";
        QTest::newRow("mkv") << "clip.mkv" << false << "film.fill" << "a371f7";
        QTest::newRow("m4a") << "song.m4a" << false << "music.note" << "8b949e";
        QTest::newRow("rtf") << "notes.rtf" << false << "doc.text.fill" << "8b949e";
        QTest::newRow("pages") << "letter.pages" << false << "doc.text.fill" << "8b949e";
        QTest::newRow("txt") << "notes.txt" << false << "doc.text.fill" << "d29922";
        QTest::newRow("pdf") << "report.pdf" << false << "doc.richtext.fill" << "d29922";
        QTest::newRow("csv") << "sheet.csv" << false << "tablecells.fill" << "8b949e";
        QTest::newRow("key") << "slides.key" << false << "rectangle.split.3x3.fill" << "8b949e";
        QTest::newRow("7z") << "backup.7z" << false << "doc.zipper" << "8b949e";
        QTest::newRow("dmg") << "image.dmg" << false << "doc.zipper" << "da3633";
        QTest::newRow("rs") << "main.rs" << false << "chevron.left.forwardslash.chevron.right" << "8b949e";
        QTest::newRow("c") << "main.c" << false << "chevron.left.forwardslash.chevron.right" << "8b949e";
        QTest::newRow("py") << "tool.py" << false << "chevron.left.forwardslash.chevron.right" << "39d2c0";
        QTest::newRow("html") << "index.html" << false << "curlybraces" << "39d2c0";
        QTest::newRow("css") << "style.css" << false << "curlybraces" << "39d2c0";
        QTest::newRow("json") << "data.json" << false << "curlybraces" << "8b949e";
        QTest::newRow("yml") << "config.yml" << false << "curlybraces" << "8b949e";
        QTest::newRow("app file") << "Tool.app" << false << "app.fill" << "8b949e";
        QTest::newRow("no extension") << "Makefile" << false << "doc.fill" << "8b949e";
        // Only the extension after the last dot counts, so archive.tar.gz is treated as gz.
        QTest::newRow("last extension counts") << "archive.tar.gz" << false << "doc.zipper" << "da3633";
        // Extension matching ignores case, so upper-case PNG gets the same icon and colour as png.
        QTest::newRow("upper-case name") << "SHOT.PNG" << false << "photo.fill" << "3fb950";
    }
    void iconsAndColoursByKind()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(QString, symbol);
        QFETCH(QString, colour);
        const FileItem item = entry(name, folder);
        QCOMPARE(FileItemIcon::icon(item), symbol);
        // QColor::name() gives lower-case #rrggbb, so the expected hex strings must be lower case.
        QCOMPARE(FileItemIcon::iconColor(item).name(), "#" + colour);
        // Each expected symbol must also exist in SymbolIcon, so a row cannot pass with a name
        // that would not draw.
        QVERIFY(SymbolIcon::hasSymbol(symbol));
    }

    void kindNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder named like an image") << "Photos.png" << true << "Folder";
        // A folder is always "Folder", even when its name ends in .app.
        QTest::newRow("application bundle folder") << "Tool.app" << true << "Folder";
        QTest::newRow("application file") << "Tool.app" << false << "Application";
        QTest::newRow("no extension") << "Makefile" << false << "File";
        // An extension without a name of its own is shown upper-cased with " File" appended.
        QTest::newRow("last extension counts") << "archive.tar.gz" << false << "GZ File";
        QTest::newRow("pdf") << "report.pdf" << false << "PDF Document";
        QTest::newRow("heic") << "photo.heic" << false << "HEIC Image";
        QTest::newRow("jpeg") << "photo.jpeg" << false << "JPEG Image";
        QTest::newRow("ppt") << "deck.ppt" << false << "Keynote Presentation";
        QTest::newRow("pptx") << "deck.pptx" << false << "Keynote Presentation";
        QTest::newRow("key") << "deck.key" << false << "KEY File";
        QTest::newRow("rs") << "main.rs" << false << "RS File";
        // Upper-casing follows full Unicode rules, so ß becomes SS, which lengthens the text.
        QTest::newRow("full upper-casing") << "a.stra\u00dfe" << false << "STRASSE File";
        QTest::newRow("mov") << "clip.mov" << false << "QuickTime Video";
        QTest::newRow("dmg") << "disk.dmg" << false << "Disk Image";
    }
    void kindNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(QString, kind);
        QCOMPARE(FileItemTexts::kindName(entry(name, folder)), kind);
    }

    void exactByteCounts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 bytes";
        // Digits are grouped with the default locale's separator, a comma under US English.
        QTest::newRow("grouped") << qint64(1536) << "1,536 bytes";
        QTest::newRow("large") << qint64(9876543210) << "9,876,543,210 bytes";
        // The sign is kept and the grouping still applies.
        QTest::newRow("negative") << qint64(-1024) << "-1,024 bytes";
    }
    void exactByteCounts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(FileItemTexts::exactByteCount(bytes), text);
    }

    // A batch's progress groups its digits as every page's progress does.
    void trashBatchProgress_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        // A one-item batch shows no count.
        QTest::newRow("one item") << 0 << 1 << QStringLiteral("Moving to Trash\u2026");
        QTest::newRow("a few") << 1 << 3 << QStringLiteral("Moving to Trash\u2026 1 of 3");
        // Both counts are grouped like byte counts.
        QTest::newRow("thousands") << 26132 << 60012 << QStringLiteral("Moving to Trash\u2026 26,132 of 60,012");
    }
    void trashBatchProgress()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(QString, text);
        QCOMPARE(BrowserStatusBar::trashingText(done, total), text);
    }

    void exactByteCountFollowsTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = FileItemTexts::exactByteCount(1536);
        // Restored before QCOMPARE, so a failure cannot leave German as the default for later
        // tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // German groups thousands with a dot.
        QCOMPARE(text, "1.536 bytes");
    }

    void relativeDates_data()
    {
        QTest::addColumn<qint64>("secondsBack");
        QTest::addColumn<QString>("text");
        constexpr qint64 Day = 24 * 3600;
        QTest::newRow("earlier today") << qint64(3600) << "Today";
        // The expected texts imply whole elapsed days decide the label, so 23 hours is still
        // "Today".
        QTest::newRow("23 hours back") << 23 * qint64(3600) << "Today";
        QTest::newRow("one day") << Day << "Yesterday";
        QTest::newRow("six days") << 6 * Day << "6 days ago";
        QTest::newRow("seven days") << 7 * Day << "1 weeks ago";
        QTest::newRow("13 days") << 13 * Day << "1 weeks ago";
        // The week count is days divided by 7, rounded down: 29 / 7 = 4, and 13 / 7 = 1.
        QTest::newRow("29 days") << 29 * Day << "4 weeks ago";
        QTest::newRow("30 days") << 30 * Day << "1 months ago";
        QTest::newRow("40 days") << 40 * Day << "1 months ago";
        // The month count is days divided by 30, rounded down: 364 / 30 = 12, and 40 / 30 = 1.
        QTest::newRow("364 days") << 364 * Day << "12 months ago";
        // From 365 days the short date is shown. 2024-06-15 minus 365 days is 2023-06-16, because
        // the range includes 29 February 2024.
        QTest::newRow("365 days") << 365 * Day << "6/16/23";
        QTest::newRow("less than a day ahead") << -(Day - 60) << "Today";
        // A date in the future is not special-cased beyond "Today", so three days ahead counts as
        // -3 days.
        QTest::newRow("three days ahead") << -3 * Day << "-3 days ago";
    }
    void relativeDates()
    {
        QFETCH(qint64, secondsBack);
        QFETCH(QString, text);
        // Noon, so whole days back never cross a daylight-saving change into another date.
        const QDateTime now(QDate(2024, 6, 15), QTime(12, 0));
        // Integer division truncates toward zero, so a negative secondsBack splits into negative
        // days and a negative rest. For example, -(Day - 60) gives days 0 and rest -86340, which
        // moves the date forward by 86340 seconds.
        const qint64 days = secondsBack / (24 * 3600);
        const qint64 rest = secondsBack % (24 * 3600);
        const QDateTime date = now.addDays(-days).addSecs(-rest);
        QCOMPARE(FileItemTexts::relativeDate(date, now), text);
    }

    // The C and POSIX locales write dates as American English does; any other locale is its own.
    void datesUnderTheCLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("shortDate");
        QTest::addColumn<QString>("dateTime");
        QTest::newRow("C") << QLocale::c() << "12/14/25" << "Dec 14, 2025, 7:49 AM";
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "12/14/25"
                               << "Dec 14, 2025, 7:49 AM";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "14.12.25" << "14. Dez. 2025, 07:49";
    }
    void datesUnderTheCLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, shortDate);
        QFETCH(QString, dateTime);
        QLocale::setDefault(locale);
        const QDateTime date(QDate(2025, 12, 14), QTime(7, 49, 18));
        // 400 days back is past the one-year limit, so relativeDate falls through to the short
        // date.
        const QString relative = FileItemTexts::relativeDate(date, date.addDays(400));
        const QString full = PreviewPanel::dateTimeText(date);
        // Both texts are captured before the pinned locale is restored, so the assertions see this
        // row's formats.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(relative, shortDate);
        QCOMPARE(full, dateTime);
    }

    void unknownDateShowsItsShortDate()
    {
        const QDateTime now(QDate(2024, 6, 15), QTime(12, 0));
        // distantPast is far more than a year back, so the short-date form is chosen.
        const QString text = FileItemTexts::relativeDate(distantPast(), now);
        // The expected text is built the same way: the local date formatted by
        // DisplayLocale::current. It therefore holds for whatever time zone the test runs in.
        QCOMPARE(text, DisplayLocale::current().toString(distantPast().toLocalTime().date(), QLocale::ShortFormat));
        // Rules out a blank label for an unknown date.
        QVERIFY(!text.isEmpty());
    }
};

QUILLMERE_TEST(FileBrowserTextsTest)
#include "tst_FileBrowserTexts.moc"
