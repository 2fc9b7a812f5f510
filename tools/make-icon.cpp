// Draws the application icon: a gold coin with a yen sign in a shopping
// basket, in the sixteen colours of the classic VGA palette.
//
//   make-icon <icon folder>
//
// Writes into the folder:
//   icon-16.png, icon-32.png  drawn without smoothing; icon-32.png is an
//                             indexed picture of at most 16 colours (one of
//                             them fully transparent), the picture the window
//                             shows;
//   icon-48.png ... icon-256.png  drawn smoothed, for today's desktops;
//   icon.svg                  the same drawing as scalable vector text.
// Every run gives the same bytes. The drawing is defined once, on a canvas of
// 256 x 256 units, and each picture is that drawing scaled.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Canvas = 256;

// The colours of the classic 16-colour palette that the drawing uses.
constexpr QRgb Black = 0xff000000;
constexpr QRgb Maroon = 0xff800000;
constexpr QRgb Olive = 0xff808000;
constexpr QRgb Yellow = 0xffffff00;
constexpr QRgb White = 0xffffffff;

struct Shape {
    enum class Kind { Polygon, Circle, Polyline };
    Kind kind;
    std::vector<QPointF> points; // polygon corners, polyline points, or the circle's centre
    double radius = 0;
    QRgb fill = 0;               // 0: not filled
    QRgb stroke = 0;             // 0: no outline
    double strokeWidth = 0;
};

Shape polygon(std::vector<QPointF> points, QRgb fill, QRgb stroke, double width)
{
    return {Shape::Kind::Polygon, std::move(points), 0, fill, stroke, width};
}

Shape circle(QPointF centre, double radius, QRgb fill, QRgb stroke, double width)
{
    return {Shape::Kind::Circle, {centre}, radius, fill, stroke, width};
}

Shape line(std::vector<QPointF> points, QRgb stroke, double width)
{
    return {Shape::Kind::Polyline, std::move(points), 0, 0, stroke, width};
}

// The drawing, back to front.
std::vector<Shape> drawing()
{
    std::vector<Shape> shapes;
    // The basket's handle, half an ellipse behind the coin.
    std::vector<QPointF> handle;
    for (int step = 0; step <= 24; ++step) {
        const double angle = M_PI * step / 24;
        handle.emplace_back(128 - 90 * std::cos(angle), 150 - 134 * std::sin(angle));
    }
    shapes.push_back(line(handle, Maroon, 14));
    // The coin with its rim, a shine and the yen sign.
    shapes.push_back(circle({128, 98}, 70, Yellow, Black, 8));
    shapes.push_back(line({{84, 78}, {96, 60}}, White, 10));
    shapes.push_back(line({{92, 50}, {128, 96}, {164, 50}}, Maroon, 20));
    shapes.push_back(line({{128, 96}, {128, 146}}, Maroon, 20));
    shapes.push_back(line({{96, 102}, {160, 102}}, Maroon, 14));
    shapes.push_back(line({{96, 126}, {160, 126}}, Maroon, 14));
    // The basket in front of the coin: body, weave, rim.
    shapes.push_back(polygon({{36, 148}, {220, 148}, {196, 236}, {60, 236}}, Olive, Black, 8));
    shapes.push_back(line({{92, 160}, {100, 228}}, Maroon, 8));
    shapes.push_back(line({{128, 160}, {128, 228}}, Maroon, 8));
    shapes.push_back(line({{164, 160}, {156, 228}}, Maroon, 8));
    shapes.push_back(line({{52, 194}, {204, 194}}, Maroon, 8));
    shapes.push_back(polygon({{24, 134}, {232, 134}, {232, 162}, {24, 162}}, Maroon, Black, 8));
    return shapes;
}

QPainterPath pathOf(const Shape &shape)
{
    QPainterPath path;
    if (shape.kind == Shape::Kind::Circle) {
        path.addEllipse(shape.points.front(), shape.radius, shape.radius);
        return path;
    }
    path.moveTo(shape.points.front());
    for (std::size_t i = 1; i < shape.points.size(); ++i)
        path.lineTo(shape.points[i]);
    if (shape.kind == Shape::Kind::Polygon)
        path.closeSubpath();
    return path;
}

// Takes a side in pixels and whether to smooth edges; gives the drawing at
// that size on a transparent ground.
QImage render(int side, bool smooth)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.scale(double(side) / Canvas, double(side) / Canvas);
    for (const Shape &shape : drawing()) {
        const QPainterPath path = pathOf(shape);
        if (shape.fill)
            painter.fillPath(path, QColor::fromRgba(shape.fill));
        if (shape.stroke) {
            QPen pen(QColor::fromRgba(shape.stroke), shape.strokeWidth);
            pen.setJoinStyle(Qt::MiterJoin);
            pen.setCapStyle(shape.kind == Shape::Kind::Polyline ? Qt::RoundCap : Qt::SquareCap);
            painter.strokePath(path, pen);
        }
    }
    return image;
}

// Takes a picture drawn without smoothing; gives it as an indexed picture
// whose colour table holds exactly the colours it uses. Raises runtime_error
// when it uses more than 16.
QImage indexed(const QImage &image)
{
    QList<QRgb> table;
    QImage result(image.size(), QImage::Format_Indexed8);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb colour = image.pixel(x, y);
            if (qAlpha(colour) == 0)
                colour = 0;
            qsizetype index = table.indexOf(colour);
            if (index < 0) {
                table.append(colour);
                index = table.size() - 1;
            }
            if (table.size() > 16)
                throw std::runtime_error("the 32 x 32 picture uses more than 16 colours");
            result.setColorTable(table);
            result.setPixel(x, y, uint(index));
        }
    }
    return result;
}

QString number(double value) { return QString::number(value, 'g', 6); }

QString svgColour(QRgb colour) { return QColor::fromRgb(colour).name(QColor::HexRgb); }

// The drawing as SVG text, 256 x 256 units.
QByteArray svg()
{
    QString text;
    QTextStream out(&text);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Canvas << "\" height=\"" << Canvas
        << "\" viewBox=\"0 0 " << Canvas << ' ' << Canvas << "\">\n";
    for (const Shape &shape : drawing()) {
        const QString fill = shape.fill ? svgColour(shape.fill) : QStringLiteral("none");
        QString stroke;
        if (shape.stroke)
            stroke = QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\" stroke-linecap=\"%3\"")
                         .arg(svgColour(shape.stroke), number(shape.strokeWidth),
                              shape.kind == Shape::Kind::Polyline ? QStringLiteral("round")
                                                                  : QStringLiteral("square"));
        if (shape.kind == Shape::Kind::Circle) {
            out << "  <circle cx=\"" << number(shape.points.front().x()) << "\" cy=\""
                << number(shape.points.front().y()) << "\" r=\"" << number(shape.radius) << "\" fill=\"" << fill
                << '"' << stroke << "/>\n";
            continue;
        }
        QStringList steps;
        for (const QPointF &point : shape.points)
            steps << (steps.isEmpty() ? QStringLiteral("M") : QStringLiteral("L")) + number(point.x())
                         + QLatin1Char(',') + number(point.y());
        if (shape.kind == Shape::Kind::Polygon)
            steps << QStringLiteral("Z");
        out << "  <path d=\"" << steps.join(QLatin1Char(' ')) << "\" fill=\"" << fill << '"' << stroke << "/>\n";
    }
    out << "</svg>\n";
    out.flush();
    return text.toUtf8();
}

void save(const QImage &image, const QString &path)
{
    if (!image.save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    QTextStream err(stderr);
    if (arguments.size() != 2) {
        err << "usage: make-icon <icon folder>\n";
        return 2;
    }
    try {
        const QDir folder(arguments[1]);
        if (!folder.mkpath(QStringLiteral(".")))
            throw std::runtime_error("cannot make the icon folder");
        save(render(16, false), folder.filePath(QStringLiteral("icon-16.png")));
        save(indexed(render(32, false)), folder.filePath(QStringLiteral("icon-32.png")));
        for (int side : {48, 64, 128, 256})
            save(render(side, true), folder.filePath(QStringLiteral("icon-%1.png").arg(side)));
        QFile file(folder.filePath(QStringLiteral("icon.svg")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(svg()) < 0)
            throw std::runtime_error("cannot write icon.svg");
    } catch (const std::exception &failure) {
        err << "make-icon: " << QString::fromStdString(failure.what()) << '\n';
        return 1;
    }
    return 0;
}
