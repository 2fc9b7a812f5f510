#include "toolkit/CountField.h"

#include "common/CountRange.h"
#include "toolkit/Beep.h"
#include "toolkit/Cp932.h"
#include "toolkit/EventGuard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace toolkit {

namespace {
constexpr int ArrowWidth = 13;
constexpr int FirstRepeatMilliseconds = 400;
constexpr int RepeatMilliseconds = 100;

// The fields' own repeat timer.
class PreciseRepeatTimer : public RepeatTimer {
public:
    explicit PreciseRepeatTimer(std::function<void()> tick)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(tick));
    }
    void start(int milliseconds) override { m_timer.start(milliseconds); }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

CountField::RepeatTimerMaker &repeatTimerMaker()
{
    static CountField::RepeatTimerMaker maker;
    return maker;
}

std::unique_ptr<RepeatTimer> makeRepeatTimer(std::function<void()> tick)
{
    if (const CountField::RepeatTimerMaker &maker = repeatTimerMaker())
        return maker(std::move(tick));
    return std::make_unique<PreciseRepeatTimer>(std::move(tick));
}

// Whether typed text consists of characters the field takes: digits, "+",
// "-", the system's decimal separator and control characters other than
// carriage return (Enter).
bool takesTyped(const QString &typed)
{
    const QString separator = QLocale::system().decimalPoint();
    for (const QChar c : typed) {
        const char16_t u = c.unicode();
        const bool control = (u < 0x20 && u != u'\r') || u == 0x7f;
        const bool taken = (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || control
            || QString(c) == separator;
        if (!taken)
            return false;
    }
    return true;
}

// Whether losing the focus for this reason is leaving the field for another
// control of the window.
bool isLeaving(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}
} // namespace

// The text part of a count field.
class CountEditor : public QLineEdit {
public:
    CountEditor(CountField *owner) : QLineEdit(owner), m_owner(owner)
    {
        setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    // Cuts the tie to the field, which is being destroyed.
    void detach() { m_owner = nullptr; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!m_owner) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        const int key = event->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            event->accept();
            m_owner->step(key == Qt::Key_Up ? 1 : -1);
            return;
        }
        // Keys held with Ctrl or Alt type no character: editing shortcuts and
        // accelerators pass.
        const bool typesCharacter =
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (key == Qt::Key_Return || key == Qt::Key_Enter
            || (typesCharacter && !takesTyped(event->text()))) {
            event->accept();
            beep();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent *event) override
    {
        // Input methods are off; should one deliver text all the same, it is
        // typing and filtered as such.
        if (!takesTyped(event->commitString())) {
            event->accept();
            beep();
            return;
        }
        QLineEdit::inputMethodEvent(event);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        // A field hidden with its box (a print) has not been left by the user.
        if (m_owner && isLeaving(event->reason()) && m_owner->isVisible())
            m_owner->leave();
    }

private:
    CountField *m_owner;
};

// An arrow button of a count field; the field handles its presses.
class StepButton : public QToolButton {
public:
    StepButton(CountField *owner, Qt::ArrowType arrow) : QToolButton(owner), m_owner(owner)
    {
        setArrowType(arrow);
        setFocusPolicy(Qt::NoFocus);
        setAutoRaise(false);
    }
    void detach() { m_owner = nullptr; }
    int delta() const { return arrowType() == Qt::UpArrow ? 1 : -1; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !m_owner) {
            event->ignore();
            return;
        }
        event->accept();
        m_owner->pressArrow(this);
    }
    // The second press of a double click is a press like the first.
    void mouseDoubleClickEvent(QMouseEvent *event) override { mousePressEvent(event); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_owner && m_owner->m_held == this)
            setDown(hitButton(event->position().toPoint()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton && m_owner && m_owner->m_held == this)
            m_owner->releaseArrow(this, hitButton(event->position().toPoint()));
    }

private:
    CountField *m_owner;
};

CountField::CountField(QWidget *parent)
    : QWidget(parent), m_editor(new CountEditor(this)), m_up(new StepButton(this, Qt::UpArrow)),
      m_down(new StepButton(this, Qt::DownArrow)), m_repeat(makeRepeatTimer([this] { repeatTick(); }))
{
    // The field passes the focus on to its text (focusInEvent). It takes no
    // focus by a click itself, so that a press on an arrow button moves the
    // focus only through pressArrow, which selects the text.
    setFocusPolicy(Qt::TabFocus);
    m_editor->setFrame(true);
    m_editor->setTextMargins(0, 0, 0, 0);
    m_up->setAccessibleName(QStringLiteral("+1"));
    m_down->setAccessibleName(QStringLiteral("-1"));
    // Typing, cut, paste and undo; texts the program sets are signalled by setText.
    m_typed = connect(m_editor, &QLineEdit::textChanged, this, &CountField::changed);
}

CountField::~CountField()
{
    // Destroying a focused field takes its focus away: that is no leaving.
    disconnect(m_typed);
    m_editor->detach();
    m_up->detach();
    m_down->detach();
}

void CountField::setRepeatTimerMaker(RepeatTimerMaker maker) { repeatTimerMaker() = std::move(maker); }

QString CountField::text() const { return m_editor->text(); }

QLineEdit *CountField::editor() const { return m_editor; }
QToolButton *CountField::upButton() const { return m_up; }
QToolButton *CountField::downButton() const { return m_down; }

void CountField::setText(const QString &text)
{
    if (text == m_editor->text())
        return;
    {
        // Signalled below rather than through the editor, so that a failure of
        // a receiver is raised again here and passes through none of the
        // editor's code.
        const QSignalBlocker blocker(m_editor);
        m_editor->setText(text);
    }
    emitRaising([this] { Q_EMIT changed(); });
}

void CountField::step(int delta)
{
    const int raw = common::rawCountNumber(toCp932(text()));
    const QString stepped = QString::number(common::steppedCount(raw, delta));
    if (stepped == text())
        return;
    setText(stepped);
    if (m_editor->hasFocus())
        m_editor->selectAll();
}

void CountField::leave()
{
    const int raw = common::rawCountNumber(toCp932(text()));
    const int limited = common::limitCount(raw);
    if (limited != raw)
        setText(QString::number(limited));
}

void CountField::pressArrow(StepButton *button)
{
    stopRepeat();
    m_held = button;
    button->setDown(true);
    m_repeat->start(FirstRepeatMilliseconds);
    if (!m_editor->hasFocus()) {
        // Leaving the other field may renew the sheet, and a failure there
        // ends this press (stopRepeat runs before the report).
        m_editor->setFocus(Qt::MouseFocusReason);
        if (m_editor->hasFocus())
            m_editor->selectAll();
    }
}

void CountField::releaseArrow(StepButton *button, bool over)
{
    stopRepeat();
    if (over)
        step(button->delta());
}

void CountField::repeatTick()
{
    if (!m_held || QApplication::activeModalWidget()) {
        stopRepeat();
        return;
    }
    // Only while the mouse stays over the button, which shows it down. The
    // next tick is timed from the end of this step, so a slow renewal never
    // brings two steps closer than the repeat interval.
    m_repeat->stop();
    QPointer<StepButton> held = m_held;
    if (held->isDown())
        step(held->delta());
    if (held && m_held == held)
        m_repeat->start(RepeatMilliseconds);
}

void CountField::stopRepeat()
{
    m_repeat->stop();
    if (m_held) {
        m_held->setDown(false);
        m_held = nullptr;
    }
}

void CountField::focusInEvent(QFocusEvent *event)
{
    m_editor->setFocus(event->reason());
}

void CountField::hideEvent(QHideEvent *event)
{
    stopRepeat();
    QWidget::hideEvent(event);
}

void CountField::resizeEvent(QResizeEvent *)
{
    const int w = width();
    const int h = height();
    const int arrow = qMin(ArrowWidth, w / 2);
    m_editor->setGeometry(0, 0, w - arrow, h);
    m_up->setGeometry(w - arrow, 0, arrow, h / 2);
    m_down->setGeometry(w - arrow, h / 2, arrow, h - h / 2);
}

} // namespace toolkit
