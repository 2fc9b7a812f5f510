#include "ApplicationIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPaintDevice>

#include <array>
#include <map>

namespace {
constexpr std::array<int, 5> Sides{32, 48, 64, 128, 256};

// The icon's pictures, each read from the resources when first asked for.
// A request is served by the picture Qt's own icon would choose for it (the
// smallest one at least as large, else the largest), through an icon holding
// that picture alone, so that scaling and the pictures of the other modes are
// Qt's.
class PictureFilesEngine : public QIconEngine {
public:
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        QSize actual(sideFor(size), sideFor(size));
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return pictureFor(size).pixmap(size, mode, state);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        return pixmap(size, mode, state);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice *device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off)
            for (int side : Sides)
                sizes.append(QSize(side, side));
        return sizes;
    }

    QString key() const override { return QStringLiteral("PictureFilesEngine"); }
    QIconEngine *clone() const override { return new PictureFilesEngine(*this); }

private:
    static int sideFor(const QSize &size)
    {
        const qint64 wanted = qint64(size.width()) * size.height();
        for (int side : Sides)
            if (qint64(side) * side >= wanted)
                return side;
        return Sides.back();
    }

    const QIcon &pictureFor(const QSize &size)
    {
        const int side = sideFor(size);
        QIcon &picture = m_pictures[side];
        if (picture.isNull())
            picture.addPixmap(QPixmap(QStringLiteral(":/icons/icon-%1.png").arg(side)));
        return picture;
    }

    std::map<int, QIcon> m_pictures;
};
} // namespace

QIcon applicationIcon()
{
    // One engine: the application and its window share the pictures read.
    static const QIcon icon(new PictureFilesEngine);
    return icon;
}
