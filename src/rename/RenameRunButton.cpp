#include "RenameRunButton.h"

#include "foundation/Theme.h"

namespace {

constexpr int SymbolSize = 12;
constexpr int Gap = 6;

} // namespace

RenameRunButton::RenameRunButton(QWidget *parent)
    : UnavailablePillButton(QString(), parent)
{
    setObjectName(QStringLiteral("renameButton"));
    setFont(Theme::font(13, QFont::DemiBold));
    setForeground(Qt::white);
    setCornerRadius(8);
    setPadding(QMargins(0, 10, 0, 10));
    setSpacing(Gap);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setState(0, false, false);
}

void RenameRunButton::setState(qsizetype count, bool ready, bool running)
{
    const QString text = QStringLiteral("Rename %1 Files").arg(count);
    setText(text);
    setAccessibleName(text);
    // The spinner takes the checkmark's place while a job runs.
    setParts({{running ? QString() : QStringLiteral("checkmark"), SymbolSize, 0, running}, {}});
    QColor grey(Qt::gray);
    grey.setAlphaF(0.4f);
    setBackground(ready ? Theme::green() : grey);
    // Grey already says there is nothing to rename; a running job dims the green.
    setDimsWhenDisabled(ready);
    setEnabled(ready);
    setAvailable(!running, running);
    update();
}

#include "moc_RenameRunButton.cpp"
