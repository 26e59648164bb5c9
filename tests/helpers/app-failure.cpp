// The App Manager on a real desktop with a window manager, an app whose uninstall fails with "Retry with password"
// on offer (its move to the Trash and its password prompt both fail), and a result delay of a millisecond: only a
// hold keeps the banner. Each step is keys on the focused control; once its run has ended, the window is active
// again and the banner has had time to grow into its place (long past the delay), it says:
//
//   quillmere-test-app-failure STEP...     STEP: uninstall (Space on Uninstall…, then on the sheet's Uninstall),
//                                                retry (Space where the keyboard is)
//
//   ready
//   after STEP: banner shown|gone, focus ROLE "NAME"      (role as a number)
//   done

#include "../apps/RemovalFixture.h"
#include "PageWindow.h"

#include "apps/AppManagerView.h"
#include "apps/ResultBanner.h"
#include "apps/UninstallSheet.h"
#include "foundation/PillButton.h"
#include "foundation/UnavailablePillButton.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWindow>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString describe(QWidget *widget)
{
    QAccessibleInterface *accessible = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    if (!accessible)
        return QStringLiteral("none");
    return QStringLiteral("%1 \"%2\"").arg(int(accessible->role())).arg(accessible->text(QAccessible::Name));
}

PillButton *shownButton(const QWidget *page, const QString &objectName)
{
    for (PillButton *button : page->findChildren<PillButton *>(objectName)) {
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

bool pressSpace()
{
    QWindow *focused = QGuiApplication::focusWindow();
    if (!focused)
        return false;
    QTest::keyClick(focused, Qt::Key_Space);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList steps = app.arguments().mid(1);
    RemovalFixture fixture;
    const QString path = fixture.addApp(QStringLiteral("Lumen"), 3000, {300});
    fixture.addApp(QStringLiteral("Inkwell"), 2000);
    fixture.trash.setFailingPaths({path});
    fixture.admin.setExitCode(127);
    fixture.service.setResultDelays(1, 1);
    auto *view = new AppManagerView(nullptr, fixture.service);
    PageWindow window(view);
    QWidget *main = view->window();
    if (!QTest::qWaitFor([&] { return !fixture.service.isLoading(); }, 30000)
        || !QTest::qWaitForWindowActive(main, 30000)) {
        say(QStringLiteral("not ready"));
        return 1;
    }
    view->controller().selectApp(fixture.appNamed(QStringLiteral("Lumen"))->id);
    say(QStringLiteral("ready"));
    ResultBanner *banner = view->banner();
    for (const QString &step : steps) {
        const std::optional<UninstallResult> before = view->controller().uninstallResult();
        if (step == u"uninstall") {
            PillButton *uninstall = nullptr;
            if (!QTest::qWaitFor([&] { return (uninstall = shownButton(view, QStringLiteral("uninstallApp"))); },
                                 30000)) {
                say(QStringLiteral("no Uninstall"));
                return 1;
            }
            uninstall->setFocus(Qt::TabFocusReason);
            if (!QTest::qWaitFor([&] { return uninstall->hasFocus(); }, 30000) || !pressSpace()
                || !QTest::qWaitFor([&] { return view->sheet() && QApplication::activeWindow() == view->sheet(); },
                                    30000)) {
                say(QStringLiteral("no sheet"));
                return 1;
            }
            view->sheet()->uninstallButton()->setFocus(Qt::TabFocusReason);
            if (!QTest::qWaitFor([&] { return view->sheet()->uninstallButton()->hasFocus(); }, 30000)) {
                say(QStringLiteral("no sheet button"));
                return 1;
            }
        }
        if (!pressSpace()) {
            say(QStringLiteral("no window has the keyboard"));
            return 1;
        }
        const bool settled = QTest::qWaitFor(
            [&] {
                const std::optional<UninstallResult> now = view->controller().uninstallResult();
                return now && (!before || now->id != before->id) && !view->controller().isBusy()
                    && QApplication::activeWindow() == main;
            },
            30000);
        // Long past the delay: the banner grows into its place over a third of a second after it shows.
        const int placed = view->width() - 80 + 2 * ResultBanner::ShadowMargin;
        static_cast<void>(QTest::qWaitFor(
            [&] { return !banner->isVisible() || banner->isLeaving() || banner->geometry().width() == placed; },
            30000));
        say(QStringLiteral("after %1: %2banner %3, focus %4")
                .arg(step, settled ? QString() : QStringLiteral("unsettled, "),
                     banner->isVisible() && !banner->isLeaving() ? QStringLiteral("shown") : QStringLiteral("gone"),
                     describe(QApplication::focusWidget())));
    }
    say(QStringLiteral("done"));
    return 0;
}
