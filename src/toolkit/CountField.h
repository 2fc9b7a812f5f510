#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QToolButton;

namespace toolkit {

class CountEditor;
class StepButton;

// The timer of a count field's arrow repeat: it runs the field's tick once
// after a delay. The fields' own is a precise QTimer; a test may have the
// fields use timers it drives by a clock of its own
// (CountField::setRepeatTimerMaker), so that it need not wait on the wall
// clock.
class RepeatTimer {
public:
    virtual ~RepeatTimer() = default;
    // Takes a delay in milliseconds; the tick comes once after it, in place
    // of a pending one.
    virtual void start(int milliseconds) = 0;
    // The pending tick, if any, does not come.
    virtual void stop() = 0;
};

// A whole-number field with up and down arrow buttons at its right end. Unlike
// a spin box it holds any text the user types ("", "9", "-"); the window reads
// the text and keeps the count range itself.
// - Typing takes digits, "+", "-", the system's decimal separator and control
//   keys other than Enter; any other character, Enter included, beeps and is
//   dropped. Cut and paste are not filtered. Input methods are off.
// - The Up and Down keys and the arrow buttons step the text: raw number plus
//   or minus 1, limited to 1 to 5; a step that gives the shown text changes
//   nothing.
// - An arrow button moves the focus into the field (selecting its text) when
//   pressed, steps on release over it, and while held steps after 0.4 s and
//   then every 0.1 s as long as the mouse stays over it.
// - Leaving the field for another control replaces a raw number outside 1 to
//   5 by the nearest limit. Losing the focus to a modal box, to another window
//   or to a popup is no leaving, nor is losing it because the field was hidden.
class CountField : public QWidget {
    Q_OBJECT
public:
    explicit CountField(QWidget *parent);
    ~CountField() override;

    // The text as shown.
    QString text() const;
    // Sets the text as the program does. A text equal to the shown one is no
    // change; any other is shown and signalled by changed() before this returns.
    // Raises, once the signal's dispatch has returned, the failure a guarded
    // receiver of changed() raised within a guarded operation (emitRaising).
    void setText(const QString &text);
    // Ends the hold of an arrow button: the repeat stops and the release steps
    // no more. Meant to run before a failure is reported, since timers go on
    // firing while a modal box runs. Raises nothing.
    void stopRepeat();

    QLineEdit *editor() const;
    QToolButton *upButton() const;
    QToolButton *downButton() const;

    // Takes what makes the timer of a field from the tick it is to run, or an
    // empty function for the fields' own timer; the fields made from then on
    // take their timer from it. Meant for tests.
    using RepeatTimerMaker = std::function<std::unique_ptr<RepeatTimer>(std::function<void()> tick)>;
    static void setRepeatTimerMaker(RepeatTimerMaker maker);

Q_SIGNALS:
    // Every change of the text, typed, stepped, pasted or set by the program,
    // emitted at once within the step that made it.
    void changed();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class CountEditor;
    friend class StepButton;

    void step(int delta);
    void leave();
    void pressArrow(StepButton *button);
    void releaseArrow(StepButton *button, bool over);
    void repeatTick();

    CountEditor *m_editor;
    StepButton *m_up;
    StepButton *m_down;
    std::unique_ptr<RepeatTimer> m_repeat;
    StepButton *m_held = nullptr;
    QMetaObject::Connection m_typed;
};

} // namespace toolkit
