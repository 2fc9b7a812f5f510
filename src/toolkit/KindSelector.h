#pragma once

#include <QComboBox>

namespace toolkit {

class KindEdit;

// An editable drop-down list whose text is the kind. Unsorted, no completion,
// Return adds nothing to the list, 8 entries visible at a time.
// A change of the kind is every change of the text made by the user: each
// edit of the field (typed or deleted characters, committed input-method
// text, cut, paste; text still being composed is none) and each choice of an entry from the list with the mouse
// or by stepping with the arrow keys, also of the entry equal to the text.
// Tab, Return or any other loss of focus is no choice, even when the text
// equals an entry; a text set by the program is no change.
class KindSelector : public QComboBox {
    Q_OBJECT
public:
    explicit KindSelector(QWidget *parent);
    ~KindSelector() override;

    // Sets the text without signalling a change. Raises nothing.
    void setKindText(const QString &text);
    // Replaces the list by the entries in order; the text stays and no change
    // is signalled. Raises std::bad_alloc.
    void replaceEntries(const QStringList &entries);

Q_SIGNALS:
    // One change of the kind made by the user; emitted once per edit or choice.
    void kindChanged();

private:
    KindEdit *m_edit;
    QMetaObject::Connection m_edited;
    QMetaObject::Connection m_chosen;
};

} // namespace toolkit
