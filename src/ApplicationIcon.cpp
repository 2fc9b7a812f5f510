#include "ApplicationIcon.h"

QIcon applicationIcon()
{
    // Read once; the application and its window share the pictures.
    static const QIcon icon = [] {
        QIcon pictures;
        for (int side : {32, 48, 64, 128, 256})
            pictures.addFile(QStringLiteral(":/icons/icon-%1.png").arg(side));
        return pictures;
    }();
    return icon;
}
