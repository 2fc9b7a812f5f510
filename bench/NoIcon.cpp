// No application icon, linked into a copy of bench_startup_window in place of
// the program's icon functions: what the icon costs at start-up.

#include "ApplicationIcon.h"

QIcon applicationIcon() { return QIcon(); }

QIcon applicationStartIcon() { return QIcon(); }

void giveApplicationIcon(QWidget &) {}
