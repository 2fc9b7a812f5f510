#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace toolkit {

// The window's named controls. Names compare without regard to ASCII letter
// case; a control leaves the registry when it is destroyed, so its name is
// free again at once.
class ComponentRegistry : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Names a control and makes it findable. The name must not be taken.
    void name(QObject *control, const QString &name);
    // The control bearing the name, or nullptr.
    QObject *find(const QString &name) const;
    // How many named controls exist.
    qsizetype count() const { return m_byName.size(); }

private:
    static QString key(const QString &name);
    QHash<QString, QObject *> m_byName;
};

} // namespace toolkit
