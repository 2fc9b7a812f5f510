/*
 * Presents KindSelector to assistive technology as an editable combo box. kindSelectorFactory
 * gives each KindSelector a KindSelectorAccessible whose value is the current text and whose two
 * children are the popup list at index 0 and the text field at index 1. Its show-menu action opens
 * or closes the popup. installKindSelectorAccessibility registers the factory once for the whole
 * process.
 */
#include "toolkit/KindSelectorAccessible.h"

#include "toolkit/KindSelector.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace toolkit {

namespace {

// The selector for assistive technology: a combo box with its list and its
// text field as children. Relations (the label "種類", the enclosing group
// box) come from QAccessibleWidget.
class KindSelectorAccessible : public QAccessibleWidget {
public:
    explicit KindSelectorAccessible(KindSelector *selector)
        : QAccessibleWidget(selector, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return selector()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.hasPopup = true;
        s.expandable = true;
        // Expanded follows the popup list's visibility, the same test doAction uses to choose
        // between hiding and showing.
        s.expanded = selector()->view()->isVisible();
        return s;
    }

    int childCount() const override { return 2; }

    // The order of list then field must agree with what indexOfChild returns.
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(selector()->view());
        if (index == 1)
            return QAccessible::queryAccessibleInterface(selector()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == selector()->view())
            return 0;
        if (child->object() == selector()->lineEdit())
            return 1;
        return -1;
    }

    QStringList actionNames() const override
    {
        // Show-menu is listed first, ahead of the inherited actions.
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName != showMenuAction()) {
            QAccessibleWidget::doAction(actionName);
        } else if (selector()->view()->isVisible()) {
            selector()->hidePopup();
        } else {
            selector()->showPopup();
        }
    }

private:
    KindSelector *selector() const { return static_cast<KindSelector *>(widget()); }
};

QAccessibleInterface *kindSelectorFactory(const QString &className, QObject *object)
{
    // The name must be exactly KindSelector's; the cast still guards against another class that
    // carries the same name.
    if (className != QLatin1StringView(KindSelector::staticMetaObject.className()))
        return nullptr;
    auto *selector = qobject_cast<KindSelector *>(object);
    return selector ? new KindSelectorAccessible(selector) : nullptr;
}

} // namespace

void installKindSelectorAccessibility()
{
    // A function-local static runs the lambda once, even across threads, so each selector's
    // constructor may call this and the factory is installed only once.
    static const bool installed = [] {
        QAccessible::installFactory(kindSelectorFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace toolkit
