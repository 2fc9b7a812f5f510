// The application's icon made by five plain QIcon::addFile calls, linked into
// a copy of bench_startup_window in place of the program's applicationIcon().

#include "ApplicationIcon.h"

QIcon applicationIcon()
{
    static const QIcon icon = [] {
        QIcon pictures;
        for (int side : {32, 48, 64, 128, 256})
            pictures.addFile(QStringLiteral(":/icons/icon-%1.png").arg(side));
        return pictures;
    }();
    return icon;
}
