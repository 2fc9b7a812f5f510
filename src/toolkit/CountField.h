#pragma once

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

namespace toolkit {

// A whole-number field with up and down arrow buttons at its right end. Unlike
// a spin box it holds any text the user types ("", "9", "-"); the window reads
// the text and keeps the count range itself.
class CountField : public QWidget {
    Q_OBJECT
public:
    explicit CountField(QWidget *parent);

    QString text() const { return m_editor->text(); }
    // Sets the text; a text equal to the shown one is no change.
    void setText(const QString &text);

    QLineEdit *editor() const { return m_editor; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

Q_SIGNALS:
    // Every change of the text, typed, stepped, pasted or set by the program,
    // emitted at once within the step that made it.
    void changed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLineEdit *m_editor;
    QToolButton *m_up;
    QToolButton *m_down;
};

} // namespace toolkit
