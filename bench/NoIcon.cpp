// No application icon, linked into a copy of bench_startup_window in place of
// the program's applicationIcon(): what the icon costs at start-up.

#include "ApplicationIcon.h"

QIcon applicationIcon() { return QIcon(); }
