// Draws the pictures of the sample data folder from its item list.
//
//   make-sample-pictures <item list> <data folder>
//
// The item list is UTF-8 text, one item per line, fields separated by tabs:
// kind, item name, price, emoji, picture size as <width>x<height>. A line of
// kind and item name alone takes the item of that name from its own kind into
// this kind, with the same price and a copy of its picture. Empty lines and
// lines starting with '#' are skipped.
//
// Each picture becomes <data folder>/<kind>/<item name>.bmp: the emoji drawn
// in the Noto Color Emoji font, trimmed to its drawn pixels, scaled to fit the
// size less a margin, centred on white and saved as a 24-bit Windows bitmap.
// Standard output receives the catalogue, one "kind<TAB>name<TAB>price" line
// per item in list order, from which the text files are written.

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

const QString EmojiFamily = QStringLiteral("Noto Color Emoji");
constexpr int EmojiPixelSize = 109; // the font's one bitmap strike: no scaling inside the font
constexpr int DrawCanvas = 256;
constexpr int MinSide = 48;
constexpr int MaxSide = 120;

struct Item {
    int line = 0;
    QString kind;
    QString name;
    QString price;
    QString emoji;    // empty for an item taken from another kind
    int width = 0;
    int height = 0;
    const Item* source = nullptr; // the item whose picture and price are taken
};

[[noreturn]] void fail(int line, const QString& message)
{
    const QString where = line > 0 ? QStringLiteral("line %1: ").arg(line) : QString();
    throw std::runtime_error((where + message).toStdString());
}

// Takes the size field "<width>x<height>". Gives both sides. Raises
// runtime_error when the field is malformed or a side lies outside 48 to 120.
void parseSize(const Item& item, const QString& field, int& width, int& height)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)x(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(field);
    if (!match.hasMatch())
        fail(item.line, QStringLiteral("size \"%1\" is not <width>x<height>").arg(field));
    width = match.captured(1).toInt();
    height = match.captured(2).toInt();
    for (int side : {width, height}) {
        if (side < MinSide || side > MaxSide)
            fail(item.line, QStringLiteral("size %1 has a side outside %2 to %3").arg(field).arg(MinSide).arg(MaxSide));
    }
}

// Takes an item name. Raises runtime_error when it is empty or holds a
// character that would split it in a catalogue line or a path.
void checkName(const Item& item)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\s,\"/\\\\\\x{3000}]"));
    if (item.name.isEmpty() || item.kind.isEmpty())
        fail(item.line, QStringLiteral("empty kind or item name"));
    if (item.name.contains(forbidden) || item.kind.contains(forbidden))
        fail(item.line, QStringLiteral("\"%1\" holds a blank, comma, quote or slash").arg(item.name));
}

// Takes the item list's path. Gives its items in list order with every taken
// item linked to its source. Raises runtime_error for an unreadable file, a
// malformed line, a name that occurs twice in one kind, or a taken item whose
// name is not found in exactly one other kind.
std::vector<Item> readItems(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(0, QStringLiteral("cannot read %1").arg(path));
    const QString text = QString::fromUtf8(file.readAll());

    std::vector<Item> items;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        Item item;
        item.line = int(i + 1);
        if (fields.size() != 2 && fields.size() != 5)
            fail(item.line, QStringLiteral("%1 fields, want 2 or 5").arg(fields.size()));
        item.kind = fields[0];
        item.name = fields[1];
        checkName(item);
        if (fields.size() == 5) {
            static const QRegularExpression digits(QStringLiteral("^[1-9]\\d*$"));
            item.price = fields[2];
            if (!digits.match(item.price).hasMatch())
                fail(item.line, QStringLiteral("price \"%1\" is no whole number").arg(item.price));
            item.emoji = fields[3];
            if (item.emoji.isEmpty())
                fail(item.line, QStringLiteral("no emoji"));
            parseSize(item, fields[4], item.width, item.height);
        }
        for (const Item& other : items) {
            if (other.kind == item.kind && other.name == item.name)
                fail(item.line, QStringLiteral("\"%1\" occurs twice in %2").arg(item.name, item.kind));
        }
        items.push_back(item);
    }

    for (Item& item : items) {
        if (!item.emoji.isEmpty())
            continue;
        for (const Item& other : items) {
            if (other.emoji.isEmpty() || other.name != item.name || other.kind == item.kind)
                continue;
            if (item.source)
                fail(item.line, QStringLiteral("\"%1\" is found in more than one kind").arg(item.name));
            item.source = &other;
        }
        if (!item.source)
            fail(item.line, QStringLiteral("\"%1\" is found in no other kind").arg(item.name));
        item.price = item.source->price;
    }
    return items;
}

// Takes the emoji font and an emoji. Raises runtime_error when the font lacks
// one of its characters (variation selectors and joiners excepted), since
// drawing would then show an empty box.
void checkCoverage(const Item& item, const QFontMetrics& metrics)
{
    for (char32_t c : item.emoji.toUcs4()) {
        if (c == 0xFE0F || c == 0x200D)
            continue;
        if (!metrics.inFontUcs4(c))
            fail(item.line, QStringLiteral("%1 lacks U+%2").arg(EmojiFamily).arg(quint32(c), 4, 16, QLatin1Char('0')));
    }
}

// Takes an emoji. Gives its glyph drawn at the font's own size, cut to the
// smallest rectangle holding every pixel that is not fully transparent.
// Raises runtime_error when nothing was drawn.
QImage drawTrimmed(const Item& item, const QFont& font)
{
    QImage canvas(DrawCanvas, DrawCanvas, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.drawText(canvas.rect(), Qt::AlignCenter, item.emoji);
    }
    int left = DrawCanvas, top = DrawCanvas, right = -1, bottom = -1;
    for (int y = 0; y < DrawCanvas; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < DrawCanvas; ++x) {
            if (qAlpha(row[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        fail(item.line, QStringLiteral("the emoji drew nothing"));
    return canvas.copy(left, top, right - left + 1, bottom - top + 1);
}

// Takes a trimmed glyph and the picture size. Gives the picture: white, the
// glyph scaled to fit within a margin while keeping its proportions, centred.
QImage compose(const QImage& glyph, int width, int height)
{
    const int margin = std::max(2, std::min(width, height) / 16);
    const double scale = std::min(double(width - 2 * margin) / glyph.width(),
                                  double(height - 2 * margin) / glyph.height());
    const int w = std::max(1, int(std::lround(glyph.width() * scale)));
    const int h = std::max(1, int(std::lround(glyph.height() * scale)));
    const QImage scaled = glyph.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.drawImage((width - w) / 2, (height - h) / 2, scaled);
    }
    return picture.convertToFormat(QImage::Format_RGB888);
}

QString picturePath(const QDir& dataFolder, const Item& item)
{
    return dataFolder.filePath(item.kind + QLatin1Char('/') + item.name + QStringLiteral(".bmp"));
}

// Takes the items and the data folder. Writes one picture per item, drawing
// the items of their own kind first and then copying the taken ones. Raises
// runtime_error when a folder or file cannot be made.
void writePictures(const std::vector<Item>& items, const QDir& dataFolder)
{
    QFont font(EmojiFamily);
    font.setPixelSize(EmojiPixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics metrics(font);
    if (QFontInfo(font).family() != EmojiFamily)
        fail(0, QStringLiteral("font \"%1\" is not installed").arg(EmojiFamily));

    for (const Item& item : items) {
        if (!dataFolder.mkpath(item.kind))
            fail(item.line, QStringLiteral("cannot make folder %1").arg(dataFolder.filePath(item.kind)));
    }
    for (const Item& item : items) {
        if (item.source)
            continue;
        checkCoverage(item, metrics);
        const QImage picture = compose(drawTrimmed(item, font), item.width, item.height);
        if (!picture.save(picturePath(dataFolder, item), "BMP"))
            fail(item.line, QStringLiteral("cannot write %1").arg(picturePath(dataFolder, item)));
    }
    for (const Item& item : items) {
        if (item.source && !QFile::copy(picturePath(dataFolder, *item.source), picturePath(dataFolder, item)))
            fail(item.line, QStringLiteral("cannot copy to %1").arg(picturePath(dataFolder, item)));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    QTextStream err(stderr);
    if (arguments.size() != 3) {
        err << "usage: make-sample-pictures <item list> <data folder>\n";
        return 2;
    }
    try {
        const std::vector<Item> items = readItems(arguments[1]);
        writePictures(items, QDir(arguments[2]));
        QTextStream out(stdout);
        out.setEncoding(QStringConverter::Utf8);
        for (const Item& item : items)
            out << item.kind << '\t' << item.name << '\t' << item.price << '\n';
    } catch (const std::exception& failure) {
        err << "make-sample-pictures: " << QString::fromStdString(failure.what()) << '\n';
        return 1;
    }
    return 0;
}
