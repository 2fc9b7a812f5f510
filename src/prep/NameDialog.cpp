/*
 * Builds a dialog with a labelled name field, a red reason line and OK and Cancel; each edit
 * reruns the rule, shows its reason and enables OK only while the reason is empty.
 */
#include "prep/NameDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace prep {

NameDialog::NameDialog(const QString &title, const QString &label, const QString &name,
                       std::function<QString(const QString &)> rule, QWidget *parent)
    : QDialog(parent), m_rule(std::move(rule))
{
    setObjectName(QStringLiteral("NameDialog"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(label, this);
    m_field = new QLineEdit(name, this);
    m_field->setAccessibleName(label);
    // The buddy lets the label's mnemonic move focus to the field.
    caption->setBuddy(m_field);
    m_reason = new QLabel(this);
    m_reason->setObjectName(QStringLiteral("reason"));
    m_reason->setWordWrap(true);
    m_reason->setStyleSheet(QStringLiteral("color: #b00000"));
    m_reason->setAccessibleName(QStringLiteral("名前について"));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(caption);
    layout->addWidget(m_field);
    layout->addWidget(m_reason);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected before the first check, so every later edit rechecks the name.
    connect(m_field, &QLineEdit::textChanged, this, &NameDialog::check);
    // Selecting the starting name lets typing replace it at once.
    m_field->selectAll();
    setMinimumWidth(360);
    // The first check runs here, so a starting name that breaks the rule leaves OK disabled from
    // the start.
    check();
}

QString NameDialog::name() const { return m_field->text(); }

void NameDialog::check()
{
    const QString reason = m_rule(m_field->text());
    // An empty reason clears the line rather than showing the prefix alone.
    m_reason->setText(reason.isEmpty() ? QString() : QStringLiteral("この名前は使えません: %1").arg(reason));
    // Screen readers get the bare reason, without the prefix.
    m_field->setAccessibleDescription(reason);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(reason.isEmpty());
}

} // namespace prep
