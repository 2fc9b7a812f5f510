#pragma once

#include <QComboBox>

namespace toolkit {

// An editable drop-down list whose text is the kind. Unsorted, no completion,
// Return adds nothing to the list, 8 entries visible at a time.
class KindSelector : public QComboBox {
    Q_OBJECT
public:
    explicit KindSelector(QWidget *parent);

    // Sets the text without signalling a change.
    void setKindText(const QString &text);
    // Replaces the list by the entries; the text stays and no change is signalled.
    void replaceEntries(const QStringList &entries);

Q_SIGNALS:
    // A change of the text made by the user: each edit of the field, each
    // choice of an entry from the list. Never for a text set by the program.
    void kindChanged();
};

} // namespace toolkit
