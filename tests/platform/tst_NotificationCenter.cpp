/*
 * Checks that NotificationCenter::post emits posted, with the notification's name and optional
 * object, before it returns, using the shared instance.
 */
#include "TestRegistry.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"

#include <QSignalSpy>
#include <QTest>

class NotificationCenterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void observersGetNameAndObjectBeforePostReturns()
    {
        NotificationCenter &center = NotificationCenter::instance();
        QSignalSpy posted(&center, &NotificationCenter::posted);

        center.post(NotificationNames::Navigate, QStringLiteral("cleanup"));
        center.post(NotificationNames::Rescan);

        // The spy must already hold both emissions with no event loop run. A post without an
        // object gives an invalid QVariant as its second argument.
        QCOMPARE(posted.count(), 2);
        QCOMPARE(posted.at(0).at(0).toString(), QStringLiteral("Quillmere.navigate"));
        QCOMPARE(posted.at(0).at(1), QVariant(QStringLiteral("cleanup")));
        QCOMPARE(posted.at(1).at(0).toString(), QStringLiteral("Quillmere.rescan"));
        QVERIFY(!posted.at(1).at(1).isValid());
    }
};

QUILLMERE_TEST(NotificationCenterTest)
#include "tst_NotificationCenter.moc"
