#pragma once

// The real window as the benchmarks drive it: prepared like the program,
// offscreen, with every modal box treated as a fault of the run.

class QApplication;
class QWidget;
class TFormPelvarin05;

namespace bench {

// Before the application object exists: what the program's entry does, and the
// offscreen platform unless another one is asked for.
void prepareBenchProcess();

// Ends the run with the text of the modal box: the answer a benchmark gives
// to every box through the test suite's dialog answerer
// (support/DialogAnswerer.h), as a failure report would otherwise wait for a
// click that never comes.
void endRunOnBox(QWidget *box);

// The items (pictures and price labels) on the sheet: the window's controls
// named "DynImage..." or "DynLabel...".
int itemCount(const TFormPelvarin05 &window);

// Every object the window owns, directly or through its children.
int ownedCount(const TFormPelvarin05 &window);

// Sets the count range (1 <= lower <= upper <= 5) through the two count
// fields; each change of a field renews the sheet, as it does for a user.
void setCountRange(TFormPelvarin05 &window, int lower, int upper);

} // namespace bench
