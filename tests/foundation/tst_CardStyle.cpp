/*
 * Checks that CardStyle::apply installs itself as the widget's graphics effect and returns that
 * same object when applied again. It also checks that the children are not marked, and that the
 * widget's mask leaves the corner pixels out of a rounded shape and follows the widget's size once
 * the widget shows.
 */
#include "TestRegistry.h"

#include "foundation/CardStyle.h"

#include <QLabel>
#include <QTest>

class CardStyleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardStyleClipsAnyWidget()
    {
        QWidget card;
        card.resize(200, 100);
        auto *header = new QLabel(QStringLiteral("Header"), &card);
        header->setAutoFillBackground(true);
        CardStyle *style = CardStyle::apply(&card);
        QVERIFY(CardStyle::isApplied(&card));
        QCOMPARE(card.graphicsEffect(), style);
        // Applying twice hands back the existing effect rather than making a second one.
        QCOMPARE(CardStyle::apply(&card), style);
        QVERIFY(!CardStyle::isApplied(header));

        // The corners outside the rounded shape belong to what lies behind the card.
        const QRegion mask = card.mask();
        for (const QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 99), QPoint(199, 99)})
            QVERIFY(!mask.contains(corner));
        // (3,3) lies inside and 10 px along each edge lies inside, so at this size the rounding is
        // cut off within those bounds.
        for (const QPoint inside : {QPoint(10, 0), QPoint(0, 10), QPoint(3, 3), QPoint(100, 50), QPoint(189, 99)})
            QVERIFY(mask.contains(inside));
        card.show(); // a hidden widget gets its resize event only when shown
        card.resize(300, 120);
        // (250,0) was past the old 200 px width, so finding it inside means the mask was rebuilt
        // for 300x120. (299,119) is the new bottom-right corner, which must be outside.
        QVERIFY(card.mask().contains(QPoint(250, 0)));
        QVERIFY(!card.mask().contains(QPoint(299, 119)));
    }
};

QUILLMERE_TEST(CardStyleTest)
#include "tst_CardStyle.moc"
