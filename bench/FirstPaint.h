#pragma once

// The end of a start-up run: the program notes the monotonic clock at the
// steps of its start (stamp), and when its window has been painted for the
// first time it prints every stamp on standard output, one "step nanoseconds"
// line each, the last one "painted", then "peak bytes" with the process's
// peak resident set so far (VmHWM; 0 where the kernel does not say), then
// "width pixels" and "height pixels" with the size of the window's client
// area as painted, and quits.

class QWidget;

namespace bench {

// Notes the clock for a step of the start, named by a word.
void stamp(const char *step);

// Takes the window about to be shown; watches it until its first paint.
void quitAtFirstPaint(QWidget &window);

} // namespace bench
