#pragma once

// The controls of a window that the keyboard reaches, for tests of their
// names and their tab chain.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace testing {

// The controls under root that take the focus by Tab: each widget visible
// under root with a Tab focus policy, as the widget its focus proxies lead
// to, once each; with enabledOnly, enabled widgets only. For each whose
// control has no name for assistive technology, "<class> <object name>" of
// the widget goes into unnamed.
QList<QWidget *> tabControls(QWidget &root, bool enabledOnly, QStringList &unnamed);

// "<class> <object name> <accessible name>" of a control, for a failure
// message.
QString describeControl(const QWidget &control);

} // namespace testing
