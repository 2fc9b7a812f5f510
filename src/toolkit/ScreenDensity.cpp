/*
 * Counts live LayoutDensityScope objects in one plain integer; while any lives, screenDotsPerInch
 * gives BaseDotsPerInch without asking the primary screen.
 */
#include "toolkit/ScreenDensity.h"

#include <QGuiApplication>
#include <QScreen>

namespace toolkit {

namespace {
int layoutDensityScopes = 0;
} // namespace

LayoutDensityScope::LayoutDensityScope() { ++layoutDensityScopes; }
LayoutDensityScope::~LayoutDensityScope() { --layoutDensityScopes; }

int screenDotsPerInch()
{
    if (layoutDensityScopes > 0)
        return BaseDotsPerInch;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // A logical density of 143.6 gives 144.
    return screen ? qRound(screen->logicalDotsPerInchY()) : BaseDotsPerInch;
}

} // namespace toolkit
