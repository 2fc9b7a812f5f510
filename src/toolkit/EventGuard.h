#pragma once

#include <functional>

namespace toolkit {

// Runs an event operation. At the outermost entry a failure that escapes it is
// caught and shown in the failure report, and the program goes on; inside
// another guarded run the failure passes outward untouched, so a nested
// operation's failure ends the outer one too and is reported once.
// beforeReport, if given, runs before the report comes up (a repeat timer
// stops there, since timers go on firing while the report's loop runs).
void runGuarded(const std::function<void()> &operation,
                const std::function<void()> &beforeReport = {});

// True while a guarded operation runs.
bool insideGuardedOperation();

} // namespace toolkit
