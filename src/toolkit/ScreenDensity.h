#pragma once

namespace toolkit {

// The density the window's layout is drawn for, in dots per inch.
constexpr int BaseDotsPerInch = 96;

// The screen's density: the primary screen's logical dots per inch,
// vertically, rounded; BaseDotsPerInch when there is no screen. Raises nothing.
int screenDotsPerInch();

// While an object of this class lives (on the window's thread), the screen's
// density is taken as BaseDotsPerInch whatever the screen: for sheets made
// off the screen at the layout's own size, in a program whose own windows
// follow the screen.
class LayoutDensityScope {
public:
    LayoutDensityScope();
    ~LayoutDensityScope();
    LayoutDensityScope(const LayoutDensityScope &) = delete;
    LayoutDensityScope &operator=(const LayoutDensityScope &) = delete;
};

} // namespace toolkit
