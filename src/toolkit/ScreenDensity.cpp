#include "toolkit/ScreenDensity.h"

#include <QGuiApplication>
#include <QScreen>

namespace toolkit {

int screenDotsPerInch()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : BaseDotsPerInch;
}

} // namespace toolkit
