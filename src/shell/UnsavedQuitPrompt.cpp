#include "UnsavedQuitPrompt.h"

#include "foundation/Alert.h"

#include <QPushButton>

UnsavedQuitPrompt::UnsavedQuitPrompt(qsizetype entries, bool settings, const QString &reason,
                                     FailureCauses::Cause cause, QWidget *parent)
    : QMessageBox(QMessageBox::Warning, QStringLiteral("Not Saved"), headline(entries, settings), QMessageBox::NoButton,
                  parent)
{
    setObjectName(QStringLiteral("unsavedQuitPrompt"));
    Alert::setPlainInformativeText(this, reason + QStringLiteral("\n\n") + advice(cause) + u' ' + fate(cause));
    m_cancel = addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    m_quitAnyway = addButton(QStringLiteral("Quit Anyway"), QMessageBox::DestructiveRole);
    m_tryAgain = addButton(QStringLiteral("Try Again"), QMessageBox::AcceptRole);
    // Return never presses a button that cannot help; nor does it quit and lose what is pending.
    m_default = FailureCauses::canRetry(cause) ? m_tryAgain : m_cancel;
    setDefaultButton(static_cast<QPushButton *>(m_default));
    setEscapeButton(m_cancel);
    setAttribute(Qt::WA_DeleteOnClose);
    // Told once it is closed, not while it is still shown: a question the answer leads to goes over the window
    // the user is in, never over this one, which goes with everything shown over it.
    connect(this, &QDialog::finished, this, [this] {
        QAbstractButton *button = clickedButton();
        Q_EMIT chosen(button == m_tryAgain         ? Choice::TryAgain
                          : button == m_quitAnyway ? Choice::QuitAnyway
                                                   : Choice::Cancel);
    });
}

QString UnsavedQuitPrompt::headline(qsizetype entries, bool settings)
{
    const QString history = entries == 1 ? QStringLiteral("1 activity history entry")
        : entries > 1                    ? QStringLiteral("%1 activity history entries").arg(entries)
                                         : QString();
    if (history.isEmpty())
        return settings ? QStringLiteral("Your settings couldn't be saved.")
                        : QStringLiteral("Your activity history couldn't be saved.");
    return settings ? history + QStringLiteral(" and your settings couldn't be saved.")
                    : history + QStringLiteral(" couldn't be saved.");
}

QString UnsavedQuitPrompt::advice(FailureCauses::Cause cause)
{
    const QString remedy = FailureCauses::remedy(cause);
    if (remedy.isEmpty())
        return QStringLiteral("Once the cause is dealt with, choose Try Again.");
    if (!FailureCauses::canRetry(cause))
        return remedy + QStringLiteral(": Try Again can't help.");
    return remedy + QStringLiteral(", then choose Try Again.");
}

QString UnsavedQuitPrompt::fate(FailureCauses::Cause cause)
{
    if (!FailureCauses::canRetry(cause))
        return QStringLiteral(
            "What couldn't be saved is lost when Quillmere ends, whether you quit anyway or a logout, "
            "a shutdown or a signal ends it.");
    return QStringLiteral("What couldn't be saved is lost if you quit anyway, or if a logout, a shutdown or a signal "
                          "ends Quillmere before Try Again has saved it.");
}

UnsavedQuitPrompt *UnsavedQuitPrompt::ask(qsizetype entries, bool settings, const QString &reason,
                                          FailureCauses::Cause cause, QWidget *owner)
{
    auto *prompt = new UnsavedQuitPrompt(entries, settings, reason, cause, owner);
    Alert::open(prompt);
    // Return gives the default answer wherever the window system puts the focus first.
    prompt->m_default->setFocus(Qt::ActiveWindowFocusReason);
    return prompt;
}

#include "moc_UnsavedQuitPrompt.cpp"
