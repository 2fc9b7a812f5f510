#include "toolkit/KindSelector.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace toolkit {

// The text field of the kind selector. When it ends an edit (losing the focus
// for whatever reason, Return or Enter) Qt makes the entry equal to the text
// current and reports it as activated; the field marks that time, so that the
// selector can tell it from a choice of the user.
class KindEdit : public QLineEdit {
public:
    explicit KindEdit(QWidget *parent) : QLineEdit(parent) {}
    bool finishing() const { return m_finishing > 0; }

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        const Finishing finishing(m_finishing);
        QLineEdit::focusOutEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            const Finishing finishing(m_finishing);
            QLineEdit::keyPressEvent(event);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    struct Finishing {
        explicit Finishing(int &depth) : m_depth(depth) { ++m_depth; }
        ~Finishing() { --m_depth; }
        Finishing(const Finishing &) = delete;
        Finishing &operator=(const Finishing &) = delete;
        int &m_depth;
    };
    int m_finishing = 0;
};

KindSelector::KindSelector(QWidget *parent) : QComboBox(parent), m_edit(new KindEdit(this))
{
    setLineEdit(m_edit);
    setInsertPolicy(QComboBox::NoInsert);
    // After setLineEdit, which installs a completer of its own.
    setCompleter(nullptr);
    setMaxVisibleItems(8);
    setDuplicatesEnabled(true);
    // Edits of the field arrive as textEdited only; a choice from the list or
    // by the arrow keys as activated only (the field's text is then set by Qt,
    // which is no edit).
    m_edited = connect(m_edit, &QLineEdit::textEdited, this, &KindSelector::kindChanged);
    m_chosen = connect(this, &QComboBox::activated, this, [this] {
        if (!m_edit->finishing())
            Q_EMIT kindChanged();
    });
}

KindSelector::~KindSelector()
{
    // Destroying the focused selector ends the edit: that is no choice.
    disconnect(m_edited);
    disconnect(m_chosen);
}

void KindSelector::setKindText(const QString &text)
{
    const QSignalBlocker blocker(this);
    const QSignalBlocker editBlocker(m_edit);
    setEditText(text);
}

void KindSelector::replaceEntries(const QStringList &entries)
{
    const QString text = currentText();
    const QSignalBlocker blocker(this);
    const QSignalBlocker editBlocker(m_edit);
    clear();
    addItems(entries);
    setEditText(text);
}

} // namespace toolkit
