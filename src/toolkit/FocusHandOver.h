#pragma once

// Hiding a control that holds the focus. Qt would pass the focus along its
// chain to the next control that can take it, and a scroll area scrolls the
// view to wherever that control lies; the window decides instead.

#include <QPointer>
#include <Qt>

class QWidget;

namespace toolkit {

class FocusHandOver {
public:
    // Before `leaving` is hidden: when the focus lies in it (on it or on a
    // control inside it), parks the focus on its window, which scrolls
    // nothing. Otherwise does nothing. Raises nothing.
    explicit FocusHandOver(QWidget *leaving);

    // Whether the focus lay in the control.
    bool tookFocus() const { return m_tookFocus; }

    // When the focus was parked and is still on the window: gives it to
    // `target` for the reason if that is shown and enabled, and leaves it on
    // the window otherwise. Otherwise does nothing.
    void handTo(QWidget *target, Qt::FocusReason reason = Qt::TabFocusReason);

private:
    QPointer<QWidget> m_window;
    bool m_tookFocus = false;
};

} // namespace toolkit
