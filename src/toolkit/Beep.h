#pragma once

namespace toolkit {

// Rings the system's bell: a refused key or an accelerator that matches nothing.
void beep();

// How often beep() has rung since the program started (tests observe it).
int beepCount();

} // namespace toolkit
