#include "toolkit/FocusHandOver.h"

#include <QWidget>

namespace toolkit {

FocusHandOver::FocusHandOver(QWidget *leaving)
{
    // The window's focus control, also while another window is active.
    QWidget *focus = leaving ? leaving->window()->focusWidget() : nullptr;
    if (!focus || !(focus == leaving || leaving->isAncestorOf(focus)))
        return;
    m_window = leaving->window();
    m_tookFocus = true;
    // The reason Qt gives when hiding moves the focus on: the control that
    // loses it sees the same focus-out.
    m_window->setFocus(Qt::TabFocusReason);
}

void FocusHandOver::handTo(QWidget *target, Qt::FocusReason reason)
{
    if (!m_tookFocus || !m_window || !target || !target->isVisible() || !target->isEnabled())
        return;
    // Focus that went elsewhere meanwhile stays there.
    if (m_window->focusWidget() != m_window)
        return;
    target->setFocus(reason);
}

} // namespace toolkit
