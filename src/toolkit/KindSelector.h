#pragma once

#include <QComboBox>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class KindEdit;
class KindSelectorEntries;

// An editable drop-down list whose text is the kind. Unsorted, no completion,
// Return adds nothing to the list, 8 entries visible at a time.
// A change of the kind is every change of the text made by the user: each
// edit of the field (typed or deleted characters, committed input-method
// text, cut, paste; text still being composed is none) and each choice of an entry from the list with the mouse
// or by stepping with the arrow keys, also of the entry equal to the text.
// Tab, Return or any other loss of focus is no choice, even when the text
// equals an entry; a text set by the program is no change.
// Each entry keeps the code page 932 bytes it was made from, and its shown
// text is only their display: an entry chosen from the list is the kind with
// exactly those bytes, also where its text cannot be converted back.
// For assistive technology its name is its own and its text is its value
// (see installKindSelectorAccessibility).
class KindSelector : public QComboBox {
    Q_OBJECT
public:
    explicit KindSelector(QWidget *parent);
    ~KindSelector() override;

    // Sets the text without signalling a change. Raises nothing.
    void setKindText(const QString &text);
    // Replaces the list by the entries, code page 932 bytes each, in order,
    // in one change of the list; the text, the kind and its bytes stay, and
    // no change is signalled. The entries are views into the bytes, which the
    // list takes over. Raises std::bad_alloc, and then leaves the list and
    // the bytes as they were.
    void replaceEntries(std::string &&bytes, const std::vector<std::string_view> &entries);
    // The kind as code page 932 bytes: those of the entry last chosen from
    // the list while the text is still that entry's and not edited since,
    // else the text converted. Raises only std::bad_alloc.
    std::string kind() const;
    // Opens the list beside the field where the field is: a field scrolled
    // out of its window's view is scrolled into it first.
    void showPopup() override;

Q_SIGNALS:
    // One change of the kind made by the user; emitted once per edit or choice.
    void kindChanged();

private:
    // The bytes and text of the entry last chosen, while they are the kind.
    struct Choice {
        std::string bytes;
        QString text;
    };
    KindEdit *m_edit;
    KindSelectorEntries *m_entries;
    std::optional<Choice> m_choice;
    QMetaObject::Connection m_edited;
    QMetaObject::Connection m_chosen;
};

} // namespace toolkit
