#pragma once

namespace common {

// Takes a, b and c. Gives a * b / c with the product held in 64 bits and the
// quotient rounded to the nearest integer, halves away from zero, for any signs.
// Gives -1 when c is 0 or the quotient does not fit in 32 bits. Raises nothing.
int MulDiv(int a, int b, int c);

} // namespace common
