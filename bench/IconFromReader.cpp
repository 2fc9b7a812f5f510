// The application's icon from five QImageReaders told that the pictures are
// PNG, so that they ask no image plugin whether it reads them (QIcon::addFile
// loads every plugin to ask), linked into a copy of bench_startup_window in
// place of the program's applicationIcon().

#include "ApplicationIcon.h"

#include <QImageReader>
#include <QPixmap>

QIcon applicationIcon()
{
    static const QIcon icon = [] {
        QIcon pictures;
        for (int side : {32, 48, 64, 128, 256}) {
            QImageReader reader(QStringLiteral(":/icons/icon-%1.png").arg(side), "png");
            reader.setAutoDetectImageFormat(false);
            pictures.addPixmap(QPixmap::fromImage(reader.read()));
        }
        return pictures;
    }();
    return icon;
}
