/*
 * Scrolls controls into their scroll area's viewport. An event filter, installed at construction
 * on each given control and on the widgets inside it, reacts to focus-in events with keyboard
 * reasons. It maps the widget back to its given control and scrolls the nearest scroll area whose
 * sheet holds that control.
 */
#include "toolkit/FocusInView.h"

#include <QFocusEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace toolkit {

namespace {
// The scroll position along one axis that brings [first, last] into a view
// of the given length starting at `position`, moving as little as it takes.
int scrolledTo(int position, int length, int first, int last)
{
    // Moves only when the range sticks out. For example, with the view at 100, length 50 and range
    // 140..160, the range ends past 149, so the position becomes 111. Where the range is longer
    // than the view, the second check wins and the range's start is shown.
    if (last >= position + length)
        position = last - length + 1;
    if (first < position)
        position = first;
    return position;
}
} // namespace

void scrollIntoView(QWidget *control)
{
    if (!control)
        return;
    for (QWidget *parent = control->parentWidget(); parent; parent = parent->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(parent);
        // Only a scroll area whose sheet holds the control counts; the nearest such one is
        // scrolled and the walk stops.
        if (!area || !area->widget() || !area->widget()->isAncestorOf(control))
            continue;
        const QRect rect(control->mapTo(area->widget(), QPoint()), control->size());
        const QSize view = area->viewport()->size();
        QScrollBar *across = area->horizontalScrollBar();
        QScrollBar *down = area->verticalScrollBar();
        across->setValue(scrolledTo(across->value(), view.width(), rect.left(), rect.right()));
        down->setValue(scrolledTo(down->value(), view.height(), rect.top(), rect.bottom()));
        return;
    }
}

FocusInView::FocusInView(QObject *parent, QVector<QWidget *> controls)
    : QObject(parent), m_controls(std::move(controls))
{
    for (QWidget *control : m_controls) {
        control->installEventFilter(this);
        for (QWidget *inner : control->findChildren<QWidget *>())
            inner->installEventFilter(this);
    }
}

QWidget *FocusInView::controlOf(const QWidget *widget) const
{
    // Walks up from the widget, so an editor inside a given control maps to that control.
    for (; widget; widget = widget->parentWidget())
        for (QWidget *control : m_controls)
            if (control == widget)
                return control;
    return nullptr;
}

void FocusInView::showFocusOf(const QWidget *window) const
{
    if (window)
        scrollIntoView(controlOf(window->focusWidget()));
}

bool FocusInView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            scrollIntoView(controlOf(qobject_cast<QWidget *>(watched)));
    }
    return QObject::eventFilter(watched, event);
}

} // namespace toolkit
