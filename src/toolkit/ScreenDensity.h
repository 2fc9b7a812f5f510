#pragma once

namespace toolkit {

// The density the window's layout is drawn for, in dots per inch.
constexpr int BaseDotsPerInch = 96;

// The screen's density: the primary screen's logical dots per inch,
// vertically, rounded; BaseDotsPerInch when there is no screen. Raises nothing.
int screenDotsPerInch();

} // namespace toolkit
