#pragma once

#include <QObject>
#include <QPointer>
#include <QVector>

class QKeyEvent;
class QWidget;

namespace toolkit {

// The window's keyboard rules, as an application event filter for one window:
// - Tab and Shift+Tab move the focus through the controls given in tab order,
//   skipping hidden or disabled ones (a hidden parent hides its children), and
//   wrap around at either end.
// - Alt with a caption's underlined letter clicks that button, or moves the
//   focus to a group box's first control; letters compare without regard to
//   case. It works only while the control and all its parents are shown; a
//   letter that matches no shown control rings the bell.
// - While a button has the focus, the letter alone does the same.
class KeyboardNavigator : public QObject {
    Q_OBJECT
public:
    KeyboardNavigator(QWidget *window, QVector<QWidget *> tabOrder,
                      QVector<QWidget *> acceleratorOwners);

    // The control of the tab order that holds the focus widget, if any.
    QWidget *currentControl() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOurs(QObject *watched) const;
    bool canTakeFocus(QWidget *control) const;
    void moveFocus(bool forward);
    QWidget *acceleratorTarget(QChar letter) const;
    // The letter of an accelerator key event, or a null character.
    QChar acceleratorLetter(const QKeyEvent *key) const;
    void trigger(QWidget *owner);

    QPointer<QWidget> m_window;
    QVector<QWidget *> m_tabOrder;
    QVector<QWidget *> m_acceleratorOwners;
};

} // namespace toolkit
