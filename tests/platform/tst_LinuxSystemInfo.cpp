/*
 * Checks how LinuxSystemInfo reads the machine model and the operating system's name and version
 * from files whose paths it is given. The constructor takes two path lists, one for model files
 * and one for os-release files, so every case points it at fixture files in a temporary folder. A
 * list's order sets precedence: a file earlier in the list is used when it exists and has content.
 * The os-release cases cover shell-style quoting, escapes and comments, and falling back from
 * VERSION_ID to VERSION.
 */
#include "TestRegistry.h"

#include "platform/LinuxSystemInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// In the tables a null byte array stands for a file that does not exist.
class LinuxSystemInfoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and stops it if the temporary folder could not be made.
    void init() { QVERIFY(m_dir.isValid()); }

    void machineModel_data()
    {
        QTest::addColumn<QByteArray>("productName");
        QTest::addColumn<QByteArray>("deviceTreeModel");
        QTest::addColumn<QString>("model");
        QTest::newRow("firmware name")
            << "ThinkPad X13 Gen 2\n"_ba << QByteArray() << "ThinkPad X13 Gen 2";
        // The first path in the list wins when both files exist.
        QTest::newRow("firmware before device tree")
            << "OptiPlex 7080\n"_ba << "Raspberry Pi 4 Model B\0"_ba << "OptiPlex 7080";
        QTest::newRow("device tree without firmware file")
            << QByteArray() << "Raspberry Pi 4 Model B Rev 1.4\0"_ba
            << "Raspberry Pi 4 Model B Rev 1.4";
        // A first file holding only blanks counts as absent, so the device tree model is used.
        QTest::newRow("blank firmware name")
            << " \n"_ba << "Pine64 PinePhone\0"_ba << "Pine64 PinePhone";
        // Blanks, newlines and trailing NUL bytes are trimmed from both ends: "  Model X \n\0\0"
        // gives "Model X".
        QTest::newRow("padding and NULs") << QByteArray() << "  Model X \n\0\0"_ba << "Model X";
        // With neither file the model is an empty string, not an error.
        QTest::newRow("neither file") << QByteArray() << QByteArray() << "";
    }
    void machineModel()
    {
        QFETCH(QByteArray, productName);
        QFETCH(QByteArray, deviceTreeModel);
        QFETCH(QString, model);
        // The single os-release path is made with null content, so no such file exists and only
        // the model is tested.
        const LinuxSystemInfo info(
            {fixture("product_name", productName), fixture("model", deviceTreeModel)},
            {fixture("os-release", QByteArray())});
        QCOMPARE(info.machineModel(), model);
    }

    void osRelease_data()
    {
        QTest::addColumn<QByteArray>("etcFile");
        QTest::addColumn<QByteArray>("vendorFile");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        // NAME is used, not PRETTY_NAME, and VERSION_ID ("12") wins over VERSION ("12
        // (bookworm)").
        QTest::newRow("quoted")
            << "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
               "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\nID=debian\n"_ba
            << QByteArray() << "Debian GNU/Linux" << "12";
        QTest::newRow("unquoted")
            << "NAME=Fedora\nVERSION_ID=40\n"_ba << QByteArray() << "Fedora" << "40";
        // Comment lines and blank lines are skipped, single quotes keep double quotes inside them
        // as they are, and blanks around a line are trimmed.
        QTest::newRow("single quotes, comments, blank lines")
            << "# written by hand\n\nNAME='Arch \"Linux\"'\n  VERSION_ID='2024.05'  \n"_ba
            << QByteArray() << "Arch \"Linux\"" << "2024.05";
        // In double quotes a backslash is dropped before ", \, $ and a backtick, but kept before
        // any other character, so \q stays \q.
        QTest::newRow("escapes in double quotes")
            << "NAME=\"My \\\"Quoted\\\" \\\\ \\$HOME \\`x\\` \\q\"\n"_ba << QByteArray()
            << "My \"Quoted\" \\ $HOME `x` \\q" << "";
        QTest::newRow("escapes unquoted")
            << "NAME=Plain\\ OS\n"_ba << QByteArray() << "Plain OS" << "";
        QTest::newRow("VERSION when VERSION_ID is missing")
            << "NAME=\"Debian GNU/Linux\"\nVERSION=\"trixie/sid\"\n"_ba << QByteArray()
            << "Debian GNU/Linux" << "trixie/sid";
        // Values are read as UTF-8, so non-ASCII letters come through.
        QTest::newRow("UTF-8 name")
            << "NAME=\"Ubuntu Ünïcode\"\n"_ba << QByteArray() << "Ubuntu Ünïcode" << "";
        QTest::newRow("missing keys") << "ID=debian\n"_ba << QByteArray() << "" << "";
        QTest::newRow("no file") << QByteArray() << QByteArray() << "" << "";
        QTest::newRow("vendor file when /etc has none")
            << QByteArray() << "NAME=Vendor\nVERSION_ID=1\n"_ba << "Vendor" << "1";
        // The /etc file is used on its own when it exists: the vendor file's VERSION_ID is not
        // merged in, so the version is empty.
        QTest::newRow("/etc file is used alone")
            << "NAME=Local\n"_ba << "NAME=Vendor\nVERSION_ID=1\n"_ba << "Local" << "";
    }
    void osRelease()
    {
        QFETCH(QByteArray, etcFile);
        QFETCH(QByteArray, vendorFile);
        QFETCH(QString, name);
        QFETCH(QString, version);
        const LinuxSystemInfo info(
            {fixture("product_name", QByteArray())},
            {fixture("etc-os-release", etcFile), fixture("lib-os-release", vendorFile)});
        QCOMPARE(info.osName(), name);
        QCOMPARE(info.osVersion(), version);
    }

private:
    // m_dir lasts as long as the test object, so files from earlier rows remain; the rising
    // counter prefix, as in "3-model", makes each row's paths new, so a missing file stays
    // missing.
    QString fixture(const char *name, const QByteArray &content)
    {
        const QString path =
            m_dir.filePath(QStringLiteral("%1-%2").arg(++m_fixtures).arg(QLatin1String(name)));
        // Only null content means a missing file; an empty but non-null array would create an
        // empty file.
        if (!content.isNull()) {
            QFile file(path);
            // A write failure only warns; the comparisons that follow then show the wrong result.
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                qWarning("could not write the fixture %s", qPrintable(path));
        }
        return path;
    }

    QTemporaryDir m_dir;
    int m_fixtures = 0;
};

QUILLMERE_TEST(LinuxSystemInfoTest)
#include "tst_LinuxSystemInfo.moc"
