#include "toolkit/KindSelector.h"

#include "toolkit/Cp932.h"
#include "toolkit/FocusInView.h"
#include "toolkit/KindSelectorAccessible.h"
#include "toolkit/KindSelectorEntries.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace toolkit {

// The text field of the kind selector. When it ends an edit (losing the focus
// for whatever reason, Return or Enter) Qt makes the entry equal to the text
// current and reports it as activated; the field marks that time, so that the
// selector can tell it from a choice of the user.
// Text still being composed in an input method is no edit: Qt removes the
// selected text as soon as a composition starts and reports that as an edit;
// the field marks that time too, and puts the selected text back when the
// composition ends without a commit. The committed conversion is the edit.
class KindEdit : public QLineEdit {
public:
    explicit KindEdit(QWidget *parent) : QLineEdit(parent) {}
    bool finishing() const { return m_finishing > 0; }
    bool composing() const { return m_composingEvent > 0; }

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        const Finishing finishing(m_finishing);
        QLineEdit::focusOutEvent(event);
        m_composition = false;
    }
    void inputMethodEvent(QInputMethodEvent *event) override
    {
        const bool composingOnly = event->commitString().isEmpty() && event->replacementLength() == 0;
        if (!composingOnly) {
            QLineEdit::inputMethodEvent(event);
            m_composition = false;
            startComposition(event);
            return;
        }
        startComposition(event);
        {
            const Finishing composingEvent(m_composingEvent);
            QLineEdit::inputMethodEvent(event);
        }
        if (event->preeditString().isEmpty() && m_composition) {
            m_composition = false;
            if (text() != m_textBefore) {
                setText(m_textBefore);
                setSelection(m_selectionStart, m_selectionLength);
            }
        }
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
    // Notes the text and its selection when a composition starts.
    void startComposition(const QInputMethodEvent *event)
    {
        if (m_composition || event->preeditString().isEmpty())
            return;
        m_composition = true;
        m_textBefore = text();
        m_selectionStart = hasSelectedText() ? selectionStart() : cursorPosition();
        m_selectionLength = int(selectedText().size());
    }

    struct Finishing {
        explicit Finishing(int &depth) : m_depth(depth) { ++m_depth; }
        ~Finishing() { --m_depth; }
        Finishing(const Finishing &) = delete;
        Finishing &operator=(const Finishing &) = delete;
        int &m_depth;
    };
    int m_finishing = 0;
    int m_composingEvent = 0;
    bool m_composition = false;
    QString m_textBefore;
    int m_selectionStart = 0;
    int m_selectionLength = 0;
};

KindSelector::KindSelector(QWidget *parent)
    : QComboBox(parent), m_edit(new KindEdit(this)), m_entries(new KindSelectorEntries(this))
{
    installKindSelectorAccessibility();
    setModel(m_entries);
    setLineEdit(m_edit);
    setInsertPolicy(QComboBox::NoInsert);
    // After setLineEdit, which installs a completer of its own.
    setCompleter(nullptr);
    setMaxVisibleItems(8);
    setDuplicatesEnabled(true);
    // Edits of the field arrive as textEdited only; a choice from the list or
    // by the arrow keys as activated only (the field's text is then set by Qt,
    // which is no edit).
    m_edited = connect(m_edit, &QLineEdit::textEdited, this, [this] {
        if (m_edit->composing())
            return;
        m_choice.reset();
        Q_EMIT kindChanged();
    });
    m_chosen = connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_edit->finishing())
            return;
        std::optional<std::string> bytes = m_entries->bytes(index);
        const QString text = itemText(index);
        m_choice = Choice{bytes ? std::move(*bytes) : toCp932(text), text};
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
    m_choice.reset();
    const QSignalBlocker blocker(this);
    const QSignalBlocker editBlocker(m_edit);
    setEditText(text);
}

void KindSelector::replaceEntries(std::string &&bytes, const std::vector<std::string_view> &entries)
{
    const QString text = currentText();
    const QSignalBlocker blocker(this);
    const QSignalBlocker editBlocker(m_edit);
    m_entries->replace(std::move(bytes), entries);
    setEditText(text);
}

std::string KindSelector::kind() const
{
    const QString text = currentText();
    if (m_choice && m_choice->text == text)
        return m_choice->bytes;
    return toCp932(text);
}

void KindSelector::showPopup()
{
    scrollIntoView(this);
    QComboBox::showPopup();
}

} // namespace toolkit
