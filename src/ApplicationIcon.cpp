#include "ApplicationIcon.h"

QIcon applicationIcon()
{
    QIcon icon;
    for (int side : {32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/icon-%1.png").arg(side), QSize(side, side));
    return icon;
}
