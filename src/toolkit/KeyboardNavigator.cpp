/*
 * Handles one window's Tab and accelerator keys as an event filter on the whole application.
 * eventFilter keeps only key presses and shortcut overrides aimed at widgets of that window while
 * no modal widget is active. Tab and Backtab go to moveFocus. Other keys become a letter through
 * acceleratorLetter; acceleratorTarget matches it against the owners' captions, and trigger then
 * clicks a button or focuses a group's first control. canTakeFocus, the shared test of enabled and
 * shown within the window, decides both which control Tab reaches and which control a letter
 * reaches.
 */
#include "toolkit/KeyboardNavigator.h"

#include "toolkit/Beep.h"
#include "toolkit/Controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace toolkit {

namespace {
QString captionOf(const QWidget *owner)
{
    if (auto *button = qobject_cast<const QAbstractButton *>(owner))
        return button->text();
    if (auto *group = qobject_cast<const QGroupBox *>(owner))
        return group->title();
    return QString();
}
} // namespace

KeyboardNavigator::KeyboardNavigator(QWidget *window, QVector<QWidget *> tabOrder,
                                     QVector<QWidget *> acceleratorOwners)
    : QObject(window), m_window(window), m_tabOrder(std::move(tabOrder)),
      m_acceleratorOwners(std::move(acceleratorOwners))
{
    // Filtering on the application sees key events before the focused child handles them. The
    // window, as QObject parent, deletes the navigator along with itself.
    qApp->installEventFilter(this);
}

bool KeyboardNavigator::isOurs(QObject *watched) const
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // m_window is a QPointer, so once the window is gone no widget counts as ours.
    return m_window && widget && widget->window() == m_window;
}

bool KeyboardNavigator::canTakeFocus(QWidget *control) const
{
    return control->isEnabled() && control->isVisibleTo(m_window);
}

QWidget *KeyboardNavigator::currentControl() const
{
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *control : m_tabOrder) {
        // A focus held by a child of a tab-order control, such as a combo box's field, counts as
        // that control.
        if (focus && (focus == control || control->isAncestorOf(focus)))
            return control;
    }
    return nullptr;
}

void KeyboardNavigator::moveFocus(bool forward)
{
    const qsizetype count = m_tabOrder.size();
    if (count == 0)
        return;
    qsizetype index = m_tabOrder.indexOf(currentControl());
    // Without a current control, forward starts from the last index so that the first step lands
    // on 0, and backward starts from 0 so that it lands on the last.
    if (index < 0)
        index = forward ? count - 1 : 0;
    for (qsizetype step = 1; step <= count; ++step) {
        // Wraps both ways: with count 4, index 0 and a backward step, ((0-1)%4+4)%4 gives 3, since
        // C++ % keeps the sign of -1. The steps run up to count, so each control is tried once,
        // ending on the current one.
        QWidget *candidate = m_tabOrder.at(((index + (forward ? step : -step)) % count + count) % count);
        if (canTakeFocus(candidate)) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

QWidget *KeyboardNavigator::acceleratorTarget(QChar letter) const
{
    for (QWidget *owner : m_acceleratorOwners) {
        // Owners are tried in the given order; a hidden or disabled owner is skipped, so a later
        // owner with the same letter can answer.
        if (acceleratorOf(captionOf(owner)) == letter && canTakeFocus(owner))
            return owner;
    }
    return nullptr;
}

QChar KeyboardNavigator::acceleratorLetter(const QKeyEvent *key) const
{
    // Shift and keypad are ignored, so Alt+Shift+S still counts; Control or Meta makes the key no
    // accelerator.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool alt = mods == Qt::AltModifier;
    const bool alone = mods == Qt::NoModifier
        && qobject_cast<QAbstractButton *>(QApplication::focusWidget()) != nullptr;
    if (!alt && !alone)
        return QChar();
    const int code = key->key();
    // Qt's key codes for A to Z and 0 to 9 equal the upper-case ASCII characters, so the letter is
    // upper case whatever Shift says.
    if ((code >= Qt::Key_A && code <= Qt::Key_Z) || (code >= Qt::Key_0 && code <= Qt::Key_9))
        return QChar(code);
    return QChar();
}

void KeyboardNavigator::trigger(QWidget *owner)
{
    if (auto *button = qobject_cast<QAbstractButton *>(owner)) {
        button->setFocus(Qt::ShortcutFocusReason);
        button->click();
    } else if (auto *group = qobject_cast<SheetGroupBox *>(owner)) {
        if (QWidget *first = group->firstControl())
            first->setFocus(Qt::ShortcutFocusReason);
    }
}

bool KeyboardNavigator::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Under a modal widget the keys are left to it.
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !isOurs(watched)
        || QApplication::activeModalWidget())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);

    // Control+Tab and Alt+Tab pass through. Both event types are consumed, so neither a Qt
    // shortcut nor a widget's own Tab handling runs, but only the press moves the focus. Backtab
    // counts as backward too.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (type == QEvent::KeyPress)
            moveFocus(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        event->accept();
        return true;
    }

    const QChar letter = acceleratorLetter(key);
    if (letter.isNull())
        return false;
    QWidget *target = acceleratorTarget(letter);
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so that no Qt shortcut fires; the press follows.
        event->accept();
        return true;
    }
    // A matched press is always consumed. Without a target, Alt beeps, while a plain letter to a
    // focused button is dropped silently.
    if (target)
        trigger(target);
    else if (key->modifiers() & Qt::AltModifier)
        beep();
    return true;
}

} // namespace toolkit
