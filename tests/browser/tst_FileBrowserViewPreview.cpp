/*
 * Checks the browser page's preview panel against what is selected in its model. Each test builds
 * a Fixture tree on disk, opens the page, selects paths through the model and reads back the
 * panel's content kind, title, symbol and info rows. No selection gives a placeholder, one item
 * gives a text, image or symbol preview, and several items give a summary. Image previews arrive
 * in two steps, LoadingImage and then Image, and folder sizes arrive after measuring, so those
 * checks poll with QTRY.
 */
#include "FileBrowserFixture.h"
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "browser/FileBrowserToolbar.h"
#include "browser/ImagePreviewLoader.h"
#include "browser/PreviewPanel.h"
#include "browser/SymbolButton.h"

#include <QImage>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

namespace {

using FileBrowserFixture::Fixture;
using FileBrowserFixture::paths;

// A PNG of the given size, one colour, compressed small.
QString writeImage(FixtureTree &tree, const QString &relative, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // tree.file creates the path with no content and returns its full path, and the save below
    // then writes the PNG data into it.
    const QString full = tree.file(relative, QByteArray());
    // An empty return marks a failed save, which is why every caller wraps the call in QVERIFY.
    return image.save(full, "PNG") ? full : QString();
}

} // namespace

class FileBrowserViewPreviewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes an English, United States locale so that sizes format with a comma group separator, as
    // in "1,536 bytes"; cleanupTestCase puts the system default back when the class ends.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    // Each row names one entry from the tree built in the test and the panel state it should give.
    // Kind and symbol follow what the item is, not its name alone: a FIFO or a folder named like a
    // text or image file, the Latin-1 file and a PNG holding no image data all fall back to a
    // symbol, while an upper-case .PNG still previews as an image.
    void previewShowsTheSelectedItem_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<PreviewPanel::Content>("content");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("visibility");
        QTest::newRow("text file") << "a.txt" << PreviewPanel::Content::Text << "" << "Text File" << "Visible";
        QTest::newRow("FIFO named like text") << "pipe.txt" << PreviewPanel::Content::Symbol << "doc.text.fill"
                                              << "Text File" << "Visible";
        QTest::newRow("Latin-1 text") << "latin.txt" << PreviewPanel::Content::Symbol << "doc.text.fill"
                                      << "Text File" << "Visible";
        // .env is a hidden name; its kind is the part after the dot, upper-cased, while its
        // Extension row keeps ".env".
        QTest::newRow("dot env") << ".env" << PreviewPanel::Content::Text << "" << "ENV File" << "Hidden";
        QTest::newRow("folder") << "Docs" << PreviewPanel::Content::Symbol << "folder.fill" << "Folder" << "Visible";
        QTest::newRow("folder named like an image") << "Photos.png" << PreviewPanel::Content::Symbol << "folder.fill"
                                                    << "Folder" << "Visible";
        QTest::newRow("pdf") << "report.pdf" << PreviewPanel::Content::Symbol << "doc.richtext.fill"
                             << "PDF Document" << "Visible";
        QTest::newRow("upper-case image") << "IMAGE.PNG" << PreviewPanel::Content::Image << "" << "PNG Image"
                                          << "Visible";
        QTest::newRow("png holding no image") << "broken.png" << PreviewPanel::Content::Symbol << "photo.fill"
                                              << "PNG Image" << "Visible";
    }
    void previewShowsTheSelectedItem()
    {
        QFETCH(QString, entry);
        QFETCH(PreviewPanel::Content, content);
        QFETCH(QString, symbol);
        QFETCH(QString, kind);
        QFETCH(QString, visibility);
        Fixture fixture;
        // Without this setting .env would not be listed, and selecting it would find no item.
        fixture.settings.store().setBool(FileBrowserModel::ShowHiddenSetting, true);
        fixture.tree.fifo("pipe.txt");
        fixture.tree.file("latin.txt", QByteArray("caf\xe9"));
        fixture.tree.file(".env", QByteArray("KEY=1\n"));
        fixture.tree.folder("Photos.png");
        fixture.tree.file("report.pdf", 1536);
        fixture.tree.file("broken.png", QByteArray("not a picture"));
        // A 64 by 32 image lets the Image row check the decoded size exactly.
        QVERIFY(!writeImage(fixture.tree, "IMAGE.PNG", QSize(64, 32)).isEmpty());
        QVERIFY(fixture.open());
        PreviewPanel *preview = fixture.page->previewPanel();
        // Before any selection the panel shows the placeholder and its prompt as title.
        QCOMPARE(preview->content(), PreviewPanel::Content::Placeholder);
        QCOMPARE(preview->title(), QStringLiteral("Select a file to preview"));

        fixture.model()->setSelected(paths(fixture, {entry}));
        // Polls because image previews are filled in later by a loader; the remaining checks run
        // once the expected content is set.
        QTRY_COMPARE(preview->content(), content);
        QCOMPARE(preview->title(), entry);
        QCOMPARE(preview->symbol(), symbol);
        QCOMPARE(preview->infoValue("Kind"), kind);
        QCOMPARE(preview->infoValue("Visibility"), visibility);
        QVERIFY(preview->revealButton());
        if (content == PreviewPanel::Content::Text)
            QCOMPARE(preview->previewText(), QString::fromUtf8(FixtureTree::contents(fixture.path(entry))));
        if (content == PreviewPanel::Content::Image)
            QCOMPARE(preview->previewImage().size(), QSize(64, 32));
        // 1536 bytes is 1536 / 1024 = 1.5 KB, followed by the exact byte count grouped by the
        // locale set in initTestCase.
        if (entry == "report.pdf")
            QCOMPARE(preview->infoValue("Size"), QStringLiteral("1.5 KB  (1,536 bytes)"));
        // A folder's size is only known once it has been measured, hence the polling compare.
        if (entry == "Docs")
            QTRY_COMPARE(preview->infoValue("Size"), QStringLiteral("4.0 KB"));
        if (entry == ".env")
            QCOMPARE(preview->infoValue("Extension"), QStringLiteral(".env"));

        // Clicking Reveal hands the viewer exactly one list, holding just the selected path.
        preview->revealButton()->click();
        QCOMPARE(fixture.viewer.revealedPaths(), QList<QStringList>{{fixture.path(entry)}});
    }

    void previewOfLargeTextAndImagesIsBounded()
    {
        Fixture fixture;
        // Each line is 17 bytes, so the loop stops at 2410 lines, 40970 bytes, just past 40 KiB;
        // the compare below then checks that only the first TextPreviewBytes bytes appear.
        QByteArray text;
        while (text.size() < 40 * 1024)
            text += "0123456789abcdef\n";
        fixture.tree.file("long.log", text);
        QVERIFY(!writeImage(fixture.tree, "huge.png", QSize(4000, 3000)).isEmpty());
        QVERIFY(fixture.open());
        PreviewPanel *preview = fixture.page->previewPanel();

        fixture.model()->setSelected(paths(fixture, {"long.log"}));
        // Text content is set at once, with no polling; fromLatin1 suffices because the generated
        // bytes are plain ASCII.
        QCOMPARE(preview->content(), PreviewPanel::Content::Text);
        QCOMPARE(preview->previewText(), QString::fromLatin1(text.left(PreviewPanel::TextPreviewBytes)));

        QSignalSpy changed(preview, &PreviewPanel::contentChanged);
        fixture.model()->setSelected(paths(fixture, {"huge.png"}));
        // A large image first shows LoadingImage and switches to Image when decoding ends, allowed
        // up to ten seconds here.
        QCOMPARE(preview->content(), PreviewPanel::Content::LoadingImage);
        QTRY_COMPARE_WITH_TIMEOUT(preview->content(), PreviewPanel::Content::Image, 10000);
        // The bound is the panel's image box in device pixels; the picture is scaled to fit it
        // keeping its 4:3 shape, so a 400 by 400 bound would give 400 by 300.
        const QSize bound = preview->imageBox() * preview->devicePixelRatioF();
        const QSize shown = preview->previewImage().size();
        QVERIFY2(shown.width() <= bound.width() && shown.height() <= bound.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())));
        QCOMPARE(shown, QSize(4000, 3000).scaled(bound, Qt::KeepAspectRatio));

        // The decoder itself never enlarges, and never opens what is not a regular file.
        QCOMPARE(ImagePreviewLoader::decode(fixture.path("huge.png"), QSize(8000, 8000)).size(), QSize(4000, 3000));
        QVERIFY(ImagePreviewLoader::decode(fixture.tree.fifo("pipe.png"), QSize(100, 100)).isNull());
    }

    void previewSummarisesSeveralItems()
    {
        Fixture fixture;
        fixture.tree.file("hundred.bin", 100);
        QVERIFY(fixture.open());
        PreviewPanel *preview = fixture.page->previewPanel();
        // Selecting a file and a folder gives the summary, whose total waits on the folder's
        // measured size: 100 bytes plus Docs at about 4.0 KB rounds to 4.1 KB.
        fixture.model()->setSelected(paths(fixture, {"hundred.bin", "Docs"}));
        QCOMPARE(preview->content(), PreviewPanel::Content::Summary);
        QCOMPARE(preview->title(), QStringLiteral("2 items selected"));
        QTRY_COMPARE(preview->subtitle(), QStringLiteral("Total size: 4.1 KB"));

        // One path that is not listed: the placeholder.
        fixture.model()->setSelected({fixture.path("gone.txt")});
        QCOMPARE(preview->content(), PreviewPanel::Content::Placeholder);

        // Ctrl+I hides and shows the panel.
        QTest::keyClick(fixture.page.get(), Qt::Key_I, Qt::ControlModifier);
        // Hiding the panel also clears the highlight on the toolbar's preview button.
        QVERIFY(preview->isHidden());
        QVERIFY(!fixture.page->toolbar()->previewButton()->isHighlighted());
        QTest::keyClick(fixture.page.get(), Qt::Key_I, Qt::ControlModifier);
        QVERIFY(preview->isVisible());
        // Shown again, the panel comes back at its fixed width.
        QCOMPARE(preview->width(), PreviewPanel::Width);
    }
};

QUILLMERE_TEST(FileBrowserViewPreviewTest)
#include "tst_FileBrowserViewPreview.moc"
