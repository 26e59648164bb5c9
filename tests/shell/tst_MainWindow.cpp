#include "TestRegistry.h"

#include "shell/MainWindow.h"

#include <QLabel>
#include <QTest>

class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensAtDefaultSizeWithTitle()
    {
        MainWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Quillmere"));
        QCOMPARE(window.size(), QSize(1280, 800));
        QCOMPARE(window.minimumSize(), QSize(1100, 700));
        QCOMPARE(window.currentPage(), SidebarItem::Dashboard);
    }

    void selectingAKeyShowsItsPage()
    {
        MainWindow window;
        QVERIFY(window.selectPageByKey("duplicates"));
        QCOMPARE(window.currentPage(), SidebarItem::Duplicates);
        auto *title = window.centralWidget()->findChild<QLabel *>("pageTitle");
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Duplicates"));

        QVERIFY(!window.selectPageByKey("Duplicates"));
        QCOMPARE(window.currentPage(), SidebarItem::Duplicates);
    }
};

QUILLMERE_TEST(MainWindowTest)
#include "tst_MainWindow.moc"
