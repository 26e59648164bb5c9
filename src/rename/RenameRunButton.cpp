#include "RenameRunButton.h"

#include "foundation/ActivitySpinner.h"
#include "foundation/Theme.h"

namespace {

constexpr int SymbolSize = 12;
constexpr int Gap = 6;

} // namespace

RenameRunButton::RenameRunButton(QWidget *parent)
    : PillButton(QString(), parent)
    , m_spinner(new ActivitySpinner(SymbolSize, Qt::white, this))
{
    setObjectName(QStringLiteral("renameButton"));
    setFont(Theme::font(13, QFont::DemiBold));
    setForeground(Qt::white);
    setCornerRadius(8);
    setPadding(QMargins(0, 10, 0, 10));
    setSpacing(Gap);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
    setState(0, false, false);
}

void RenameRunButton::setState(qsizetype count, bool ready, bool running)
{
    const QString text = QStringLiteral("Rename %1 Files").arg(count);
    setText(text);
    setAccessibleName(text);
    // The spinner takes the checkmark's place while a job runs.
    if (running)
        setParts({{QString(), 0, SymbolSize + Gap}});
    else
        setParts({{QStringLiteral("checkmark"), SymbolSize}, {}});
    QColor grey(Qt::gray);
    grey.setAlphaF(0.4f);
    setBackground(ready ? Theme::green() : grey);
    setEnabled(ready && !running);
    m_spinner->setVisible(running);
    placeSpinner();
    update();
}

bool RenameRunButton::isSpinning() const
{
    return m_spinner->isVisibleTo(this);
}

void RenameRunButton::resizeEvent(QResizeEvent *event)
{
    PillButton::resizeEvent(event);
    placeSpinner();
}

void RenameRunButton::placeSpinner()
{
    const int contentWidth = sizeHint().width(); // no side padding
    const int x = (width() - contentWidth) / 2;
    m_spinner->move(x, (height() - SymbolSize) / 2);
}

#include "moc_RenameRunButton.cpp"
