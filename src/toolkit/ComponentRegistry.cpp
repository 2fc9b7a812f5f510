/*
 * Maps case-folded names to controls and drops each entry when its control is destroyed.
 */
#include "toolkit/ComponentRegistry.h"

namespace toolkit {

QString ComponentRegistry::key(const QString &name)
{
    // Only ASCII A–Z are folded: "OkButton" becomes "okbutton", and every other character stays as
    // it is.
    QString folded = name;
    for (QChar &c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

void ComponentRegistry::name(QObject *control, const QString &name)
{
    control->setObjectName(name);
    const QString k = key(name);
    m_byName.insert(k, control);
    connect(control, &QObject::destroyed, this, [this, k, control] {
        // The entry is erased only if the key still maps to this control, so a later control
        // registered under the same name keeps its entry.
        auto it = m_byName.find(k);
        if (it != m_byName.end() && it.value() == control)
            m_byName.erase(it);
    });
}

QObject *ComponentRegistry::find(const QString &name) const
{
    return m_byName.value(key(name), nullptr);
}

} // namespace toolkit
