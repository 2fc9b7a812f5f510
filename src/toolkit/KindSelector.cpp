#include "toolkit/KindSelector.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace toolkit {

KindSelector::KindSelector(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(8);
    setDuplicatesEnabled(true);
    connect(lineEdit(), &QLineEdit::textEdited, this, &KindSelector::kindChanged);
    connect(this, &QComboBox::activated, this, &KindSelector::kindChanged);
}

void KindSelector::setKindText(const QString &text)
{
    const QSignalBlocker blocker(this);
    const QSignalBlocker editBlocker(lineEdit());
    setEditText(text);
}

void KindSelector::replaceEntries(const QStringList &entries)
{
    const QString text = currentText();
    const QSignalBlocker blocker(this);
    const QSignalBlocker editBlocker(lineEdit());
    clear();
    addItems(entries);
    setEditText(text);
}

} // namespace toolkit
