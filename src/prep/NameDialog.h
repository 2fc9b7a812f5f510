#pragma once

// A box that asks for a name and says, as it is typed, why it cannot be used.

#include <QDialog>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace prep {

class NameDialog : public QDialog {
    Q_OBJECT
public:
    // Takes the caption, the field's label, the name to start with and the
    // rule: the reason a name cannot be used, empty when it can.
    NameDialog(const QString &title, const QString &label, const QString &name,
               std::function<QString(const QString &)> rule, QWidget *parent = nullptr);
    QString name() const;
    QLineEdit *field() const { return m_field; }

private:
    void check();

    std::function<QString(const QString &)> m_rule;
    QLineEdit *m_field = nullptr;
    QLabel *m_reason = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

} // namespace prep
