/*
 * Rings the bell through Qt and counts every ring in a process-wide counter.
 */
#include "toolkit/Beep.h"

#include <QApplication>

namespace toolkit {

namespace {
int rung = 0;
}

void beep()
{
    ++rung;
    QApplication::beep();
}

int beepCount() { return rung; }

} // namespace toolkit
