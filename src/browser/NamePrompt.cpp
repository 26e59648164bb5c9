/*
 * Builds the name prompt: a bold title, a styled line edit, and a right-aligned Cancel and accept
 * pair. The accept button is the dialog's default, so Enter in the field accepts. The buttons only
 * end the dialog through accept() or reject(); the typed name is left in field().
 */
#include "NamePrompt.h"

#include "browser/BrowserWidgets.h"
#include "foundation/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NamePrompt::NamePrompt(const QString &title, const QString &placeholder, const QString &acceptText, QWidget *parent)
    : QDialog(parent)
    , m_field(new QLineEdit(this))
    , m_accept(new QPushButton(acceptText, this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(title);
    // Window-modal: only the parent's window is blocked, not the whole application.
    setWindowModality(Qt::WindowModal);
    setFixedWidth(320);
    BrowserWidgets::fill(this, Theme::surface());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    column->addWidget(BrowserWidgets::label(title, Theme::font(13, QFont::Bold), Theme::textPrimary(), this));

    m_field->setPlaceholderText(placeholder);
    // The placeholder also serves as the field's accessible name, since no label is tied to the
    // field.
    m_field->setAccessibleName(placeholder);
    m_field->setFont(Theme::font(12));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                                          "border-radius: 5px; padding: 4px 6px; }")
                               .arg(Theme::background().name(), Theme::textPrimary().name(), Theme::border().name()));
    column->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_accept);
    column->addLayout(buttons);
    // Accept is the default and autoDefault, while Cancel is not autoDefault. So Enter presses
    // accept even while Cancel holds focus.
    m_accept->setDefault(true);
    m_accept->setAutoDefault(true);
    m_cancel->setAutoDefault(false);

    connect(m_accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

#include "moc_NamePrompt.cpp"
