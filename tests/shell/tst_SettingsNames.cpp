/*
 * Walks the accessibility tree of the Settings sheet, with the Advanced section stored open, and
 * checks each expected control by name. Exactly one focusable node must be heard by that name, and
 * it must have the expected role. A node's heard name comes from its first Label relation, else
 * from its own Name. Every focusable node's name must also be on the known list, so an extra or
 * unnamed focusable control fails every row.
 */
#include "TestRegistry.h"

#include "TestSettings.h"
#include "foundation/DefaultSettings.h"
#include "shell/SettingsView.h"

#include <QAccessible>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// What a screen reader says a control is called: the label that names it (a picker's name on Linux is its value),
// else its own name.
QString heardName(QAccessibleInterface *node)
{
    // Only the first label relation counts; any further labels are ignored.
    const auto labels = node->relations(QAccessible::Label);
    if (!labels.isEmpty())
        return labels.constFirst().first->text(QAccessible::Name);
    return node->text(QAccessible::Name);
}

void walkFocusable(QAccessibleInterface *node, const std::function<void(QAccessibleInterface *)> &visit)
{
    // An invisible node is skipped along with its whole subtree, so hidden parts of the sheet add
    // nothing.
    if (!node || node->state().invisible)
        return;
    // A focusable node is visited before its children, so containers come before what they hold.
    if (node->state().focusable)
        visit(node);
    for (int i = 0; i < node->childCount(); ++i)
        walkFocusable(node->child(i), visit);
}

const QList<std::pair<const char *, QAccessible::Role>> &controls()
{
    // Each name paired with the role its control must have; the names also serve as the data tags.
    static const QList<std::pair<const char *, QAccessible::Role>> list{
        {"Close Settings", QAccessible::Button},
        {"Confirm deletions", QAccessible::CheckBox},
        {"Review Downloads/Trash before cleaning", QAccessible::CheckBox},
        {"Show hidden files", QAccessible::CheckBox},
        {"Ignore duplicates under", QAccessible::ComboBox},
        {"Advanced", QAccessible::CheckBox},
        {"Re-scan after", QAccessible::ComboBox},
        {"Show: Welcome tour", QAccessible::Button},
        {"Show: Keyboard shortcuts", QAccessible::Button},
        {"Email: Report a bug", QAccessible::Button},
        {"Email: Request a feature", QAccessible::Button},
        {"Copy: Diagnostic logs", QAccessible::Button},
        {"Reset all settings", QAccessible::Button},
    };
    return list;
}

} // namespace

class SettingsNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<TestSettings>();
        DefaultSettings::registerDefaults(m_settings->store());
        // Advanced is stored open before each view is built, so its controls are in the tree.
        m_settings->store().setBool(QStringLiteral("settings.showAdvanced"), true);
    }
    void cleanup() { m_settings.reset(); }

    // Every control of the sheet, the Advanced ones open, as a screen reader names it; nothing else takes the focus.
    void everyControlIsHeardByItsLabel_data()
    {
        QTest::addColumn<QAccessible::Role>("role");
        for (const auto &[name, role] : controls())
            QTest::newRow(name) << role;
    }
    void everyControlIsHeardByItsLabel()
    {
        QFETCH(QAccessible::Role, role);
        // The row's name is taken back from its data tag.
        const QString name = QString::fromUtf8(QTest::currentDataTag());
        SettingsView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QStringList heard;
        QList<QAccessible::Role> roles;
        walkFocusable(QAccessible::queryAccessibleInterface(&view), [&](QAccessibleInterface *node) {
            heard.append(heardName(node));
            roles.append(node->role());
        });
        // On a miss, the failure message lists every heard name, separated by bars.
        const qsizetype at = heard.indexOf(name);
        QVERIFY2(at >= 0, qPrintable(heard.join(QStringLiteral(" | "))));
        QCOMPARE(roles.at(at), role);
        // The name must belong to one control only.
        QCOMPARE(heard.count(name), 1);
        QStringList known;
        for (const auto &[each, eachRole] : controls())
            known.append(QString::fromLatin1(each));
        // Any focusable control heard under a name not on the list fails the row.
        for (const QString &each : std::as_const(heard))
            QVERIFY2(known.contains(each), qPrintable(QStringLiteral("a control heard as \"%1\"").arg(each)));
    }

private:
    std::unique_ptr<TestSettings> m_settings;
};

QUILLMERE_TEST(SettingsNamesTest)
#include "tst_SettingsNames.moc"
