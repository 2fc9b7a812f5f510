/*
 * Keeps each widget under a window that the keyboard reaches by Tab and follows its focus proxy
 * chain to the control that really takes the focus. Each control is listed once, and any control
 * without an accessible name is reported under the first widget that leads to it.
 */
#include "support/TabControls.h"

#include <QAccessible>
#include <QWidget>

namespace testing {

QList<QWidget *> tabControls(QWidget &root, bool enabledOnly, QStringList &unnamed)
{
    QList<QWidget *> controls;
    for (QWidget *widget : root.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&root) || !(widget->focusPolicy() & Qt::TabFocus)
            || (enabledOnly && !widget->isEnabled()))
            continue;
        // A field inside a spin box hands the focus to the box, which is named.
        QWidget *named = widget;
        while (named->focusProxy())
            named = named->focusProxy();
        // Widgets that share a proxy resolve to one control; only the first of them adds it and
        // has its name checked.
        if (controls.contains(named))
            continue;
        controls.append(named);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(named);
        if (!accessible || accessible->text(QAccessible::Name).isEmpty())
            unnamed.append(QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName());
    }
    return controls;
}

QString describeControl(const QWidget &control)
{
    return QString::fromLatin1(control.metaObject()->className()) + u' ' + control.objectName() + u' '
         + control.accessibleName();
}

} // namespace testing
