// Teachers' pictures made into sheet pictures: the formats a teacher brings,
// transparency, phone photos turned by their orientation tag, a large photo
// decoded at reduced size, files refused with their reasons and left as they
// were, and many files imported on worker threads, cancelled, and the job
// destroyed while it reads.

#include "prep/DataCheck.h"
#include "prep/PictureImport.h"
#include "support/TestText.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <limits>
#include <map>

using namespace Qt::StringLiterals;
using prep::ImportedPicture;
using prep::PictureImportJob;

namespace {

using testing::raw;

// Where the red half of a test picture lies in what comes out.
enum class Side { Left, Right, Top, Bottom };

QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        qFatal("cannot write a %s picture: %s (is its image plugin installed?)", format,
               qPrintable(writer.errorString()));
    return bytes;
}

// A picture whose left half is red and right half blue.
QImage halves(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    // Blue fills the whole picture and red is then painted over columns 0 to width / 2 - 1, so for
    // an odd width the extra middle column is blue; for example, 300 wide gives red columns 0 to
    // 149.
    QImage image(width, height, format);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    return image;
}

// The same as an SVG document, with a word on it in the colour beneath, so
// that drawing it takes the fonts.
QByteArray halvesSvg(int width, int height)
{
    // The arguments fill %1 with the width, %2 with the height and %3 with half the width, so the
    // blue rect starts where the red one ends; for example, 30 by 20 gives two rects 15 wide, at x
    // 0 and x 15. The text's baseline is the bottom edge.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect x=\"0\" y=\"0\" width=\"%3\" height=\"%2\" fill=\"#ff0000\"/>"
                          "<rect x=\"%3\" y=\"0\" width=\"%3\" height=\"%2\" fill=\"#0000ff\"/>"
                          "<text x=\"1\" y=\"%2\" font-size=\"5\" fill=\"#ff0000\">りんご</text></svg>")
        .arg(width)
        .arg(height)
        .arg(width / 2)
        .toUtf8();
}

// Writes the low `size` bytes of the value, least significant first; for example, 300 with size 2
// gives 0x2C and then 0x01.
void appendLittleEndian(QByteArray &bytes, quint32 value, int size)
{
    for (int shift = 0; shift < 8 * size; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// The halves picture as a GIF, which Qt reads but does not write: two
// colours, each pixel a code of its own, the code table cleared every two
// pixels so that codes stay 3 bits wide.
QByteArray halvesGif(int width, int height)
{
    // The logical screen and the image descriptor both take the full width and height, so the one
    // image covers the screen from 0,0.
    QByteArray gif = raw("GIF89a");
    appendLittleEndian(gif, quint32(width), 2);
    appendLittleEndian(gif, quint32(height), 2);
    gif += raw("\x80\0\0"); // a global table of two colours
    gif += raw("\xFF\0\0\0\0\xFF");
    gif += raw("\x2C\0\0\0\0");
    appendLittleEndian(gif, quint32(width), 2);
    appendLittleEndian(gif, quint32(height), 2);
    gif += raw("\0\x02"); // no local table; codes of 2 bits and more

    // Codes are packed least significant bit first, as the GIF LZW stream requires. Whole bytes go
    // out as they fill and the leftover bits wait for the next code.
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Worked case: clear (4), then 0, leaves 4 over 6 bits. The next clear adds 4 << 6, giving
    // 0x104 over 9 bits, so 0x04 is written and 1 bit remains.
    const auto put = [&](quint32 code) {
        bits |= code << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    // With a minimum code size of 2, GIF fixes the clear code at 4 and the end code at 5, and the
    // first free table entry is 6. Clearing before every second pixel means only one entry (6) is
    // ever added, so the table never reaches 8 entries and every code stays 3 bits wide.
    const quint32 clear = 4;
    const quint32 end = 5;
    for (int i = 0; i < width * height; ++i) {
        if (i % 2 == 0)
            put(clear);
        // Pixels run row by row, so `i % width` is the column: table entry 0 for the left half and
        // entry 1 for the right.
        put(i % width < width / 2 ? 0 : 1);
    }
    put(end);
    // The final partial byte carries the remaining bits, with zeros above them.
    if (count > 0)
        data.append(char(bits & 0xFF));
    // Image data goes out in sub-blocks of at most 255 bytes, each preceded by its length. The
    // zero-length block and the trailer then close the image and the file.
    for (int at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif.append(char(block.size()));
        gif += block;
    }
    gif += raw("\0\x3B");
    return gif;
}

// Most significant byte first; for example, 0x0112 with size 2 gives 0x01 and then 0x12.
void appendBigEndian(QByteArray &bytes, quint32 value, int size)
{
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// A JPEG with an Exif segment (APP1) whose one tag is the orientation, placed
// after the JFIF segment that Qt's writer begins with.
QByteArray withOrientation(const QByteArray &jpeg, quint16 orientation)
{
    // The TIFF header: big-endian byte order ("MM"), the magic number 42, and the first directory
    // at offset 8, directly after the header.
    QByteArray tiff = raw("MM\0\x2A\0\0\0\x08");
    appendBigEndian(tiff, 1, 2);           // one entry
    appendBigEndian(tiff, 0x0112, 2);      // Orientation
    appendBigEndian(tiff, 3, 2);           // SHORT
    appendBigEndian(tiff, 1, 4);           // one value
    appendBigEndian(tiff, orientation, 2); // the value, left-justified
    appendBigEndian(tiff, 0, 2);
    appendBigEndian(tiff, 0, 4); // no next directory
    const QByteArray payload = raw("Exif\0\0") + tiff;
    QByteArray segment = raw("\xFF\xE1");
    // The APP1 length counts its own two bytes and the payload, but not the FF E1 marker, hence
    // the + 2.
    appendBigEndian(segment, quint32(payload.size() + 2), 2);
    segment += payload;

    if (!jpeg.startsWith(raw("\xFF\xD8\xFF\xE0")))
        qFatal("the JPEG writer no longer begins with a JFIF segment");
    // The JFIF length follows the 2-byte start-of-image marker and the 2-byte APP0 marker, and
    // counts itself, so the segment ends at 4 plus that length. For example, a length of 16 puts
    // the Exif segment at offset 20, leaving JFIF first.
    const int jfifEnd = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    QByteArray result = jpeg;
    result.insert(jfifEnd, segment);
    return result;
}

// The first box of an ISO base media file with its brands, then a little more.
QByteArray isoMediaHead(const QByteArray &major, const QByteArray &compatible)
{
    // The box holds its type, the major brand, a 4-byte minor version of zero and the compatible
    // brands. Its size counts the 4-byte size field too; for example, "heic" with "mif1heic" gives
    // 20 box bytes and a size of 24.
    QByteArray box = raw("ftyp") + major + raw("\0\0\0\0") + compatible;
    QByteArray bytes;
    appendBigEndian(bytes, quint32(box.size() + 4), 4);
    return bytes + box + raw("\0\0\0\x22meta\0\0\0\0");
}

bool near(QRgb colour, QColor expected)
{
    // Each channel may differ by up to 40, which leaves room for lossy encoding and scaling. The
    // alpha must be exactly 255, so any see-through pixel fails.
    const int tolerance = 40;
    return qAlpha(colour) == 255 && std::abs(qRed(colour) - expected.red()) <= tolerance
        && std::abs(qGreen(colour) - expected.green()) <= tolerance
        && std::abs(qBlue(colour) - expected.blue()) <= tolerance;
}

QString describe(QRgb colour)
{
    // Only the RGB bits, zero-padded to six hex digits, so a failure message shows the colour
    // without its alpha.
    return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// Whether the red half of a halves picture lies on the side, blue opposite;
// sampled a quarter of the way in from each side.
bool redOn(const QImage &picture, Side side)
{
    const int w = picture.width();
    const int h = picture.height();
    // Quarter points keep the samples away from the seam where scaling blends the halves. The
    // opposite point is mirrored through the centre; for example, 120 by 60 with Side::Left
    // samples (30, 30) for red and (89, 29) for blue.
    const QPoint near1 = side == Side::Left ? QPoint(w / 4, h / 2)
        : side == Side::Right               ? QPoint(3 * w / 4, h / 2)
        : side == Side::Top                 ? QPoint(w / 2, h / 4)
                                            : QPoint(w / 2, 3 * h / 4);
    const QPoint opposite(w - 1 - near1.x(), h - 1 - near1.y());
    const bool ok = near(picture.pixel(near1), Qt::red) && near(picture.pixel(opposite), Qt::blue);
    if (!ok)
        qWarning("red side sampled %s, the opposite %s", qPrintable(describe(picture.pixel(near1))),
                 qPrintable(describe(picture.pixel(opposite))));
    return ok;
}

// Every file of a folder with its bytes.
std::map<QString, QByteArray> folderContent(const QString &path)
{
    std::map<QString, QByteArray> content;
    const QDir folder(path);
    // Hidden entries are included, so a stray temporary file left by an import would change the
    // map. Only names at the top level are keys; sub-folders are not entered.
    for (const QString &name : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        content[name] = testing::readFile(folder.filePath(name));
    return content;
}

void verifySheetPicture(const ImportedPicture &result)
{
    // When the import fails, its failure text becomes the check's message.
    QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    QVERIFY(!result.picture.isNull());
    // Every accepted picture comes out as opaque RGB32, whatever format it was read from.
    QCOMPARE(result.picture.format(), QImage::Format_RGB32);
    QVERIFY(!result.picture.hasAlphaChannel());
}

} // namespace

// Lets Side be used as a column type, so turnedByOrientationTag can QFETCH it.
Q_DECLARE_METATYPE(Side)

class TestPictureImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sheetSizes_data();
    void sheetSizes();
    void formats_data();
    void formats();
    void transparencyOnWhite();
    void largePhotoAtReducedSize();
    void turnedByOrientationTag_data();
    void turnedByOrientationTag();
    void refusedFiles_data();
    void refusedFiles();
    void jobDeliversEachResultOnce();
    void cancelStopsTheWorkers();
    void laterStartCutsTheRun();
    void destroyingWaitsForTheWorkers();

private:
    // One temporary folder serves every test function, so each test writes under a name of its
    // own. QTemporaryDir removes the folder when the test object is destroyed.
    QTemporaryDir m_folder;
    QString path(const QString &name) const { return m_folder.filePath(name); }
    QString write(const QString &name, const QByteArray &bytes);
};

// Returns the full path, so the caller imports and later re-reads exactly the file written. A
// failed or short write stops the run.
QString TestPictureImport::write(const QString &name, const QByteArray &bytes)
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}

void TestPictureImport::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // ImportedPicture crosses threads in queued signals, and laterStartCutsTheRun reads it back
    // from a QVariant; both need the type registered.
    qRegisterMetaType<ImportedPicture>();
}

void TestPictureImport::sheetSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("expected");
    // The rows trace the expected rule. A longer side above 120 comes down to 120 in proportion.
    // Longer sides from 48 to 120 are kept. Smaller pictures grow toward 48, but at most twice,
    // and no side drops below one pixel. For example, 30 by 20 grows by 1.6 to 48 by 32, while 16
    // by 8 can only double, to 32 by 16.
    QTest::newRow("12-megapixel photo") << QSize(4000, 3000) << QSize(120, 90);
    QTest::newRow("upright photo") << QSize(3000, 4000) << QSize(90, 120);
    QTest::newRow("just too large") << QSize(121, 10) << QSize(120, 10);
    QTest::newRow("largest kept") << QSize(120, 120) << QSize(120, 120);
    QTest::newRow("between kept") << QSize(100, 50) << QSize(100, 50);
    QTest::newRow("smallest kept") << QSize(48, 20) << QSize(48, 20);
    QTest::newRow("small, to the minimum") << QSize(30, 20) << QSize(48, 32);
    QTest::newRow("tiny, twice at most") << QSize(16, 8) << QSize(32, 16);
    QTest::newRow("a thin line keeps a pixel") << QSize(1000, 1) << QSize(120, 1);
    QTest::newRow("one pixel") << QSize(1, 1) << QSize(2, 2);
}

void TestPictureImport::sheetSizes()
{
    QFETCH(QSize, size);
    QFETCH(QSize, expected);
    QCOMPARE(prep::sheetPictureSize(size), expected);
    // The largest sheet picture stands whole in its row, five to a row.
    QVERIFY(prep::SheetPictureMaximum <= prep::pictureAreaHeight());
    QVERIFY(prep::SheetPictureMaximum <= prep::widestPictureForFullRow());
}

void TestPictureImport::formats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("expected");
    // Scaled by 0.4, 300 by 150 becomes 120 by 60 for each raster format.
    const QImage picture = halves(300, 150);
    QTest::newRow("PNG") << u"a.png"_s << encoded(picture, "png") << u"PNG"_s << QSize(120, 60);
    QTest::newRow("JPEG") << u"a.jpg"_s << encoded(picture, "jpeg", 95) << u"JPEG"_s << QSize(120, 60);
    QTest::newRow("GIF") << u"a.gif"_s << halvesGif(300, 150) << u"GIF"_s << QSize(120, 60);
    QTest::newRow("BMP") << u"a.bmp"_s << encoded(picture, "bmp") << u"BMP"_s << QSize(120, 60);
    QTest::newRow("WebP") << u"a.webp"_s << encoded(picture, "webp", 100) << u"WEBP"_s << QSize(120, 60);
    // The SVG is drawn directly at the sheet size of its 30 by 20 outline, which is 48 by 32.
    QTest::newRow("SVG, drawn at the sheet's size")
        << u"a.svg"_s << halvesSvg(30, 20) << u"SVG"_s << QSize(48, 32);
    // The format is taken from the content, so PNG bytes under a .jpg name still report PNG and
    // import.
    QTest::newRow("PNG named .jpg") << u"b.jpg"_s << encoded(picture, "png") << u"PNG"_s << QSize(120, 60);
}

void TestPictureImport::formats()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    QFETCH(QSize, expected);
    const QString file = write(name, bytes);

    const ImportedPicture result = prep::importPicture(file);
    verifySheetPicture(result);
    QCOMPARE(result.format, format);
    QCOMPARE(result.picture.size(), expected);
    QVERIFY(redOn(result.picture, Side::Left));
    // The teacher's file must be left byte for byte as it was.
    QCOMPARE(testing::readFile(file), bytes);
}

void TestPictureImport::transparencyOnWhite()
{
    // Left: clear; middle: black at half cover; right: opaque red.
    QImage picture(300, 100, QImage::Format_ARGB32);
    // A cleared ARGB32 picture starts fully transparent, so the left third stays clear.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(100, 0, 100, 100, QColor(0, 0, 0, 128));
    painter.fillRect(200, 0, 100, 100, Qt::red);
    painter.end();
    const QByteArray bytes = encoded(picture, "png");
    const QString file = write(u"clear.png"_s, bytes);

    // Scaling by 0.4 makes sheet column 20 come from source column 50, which is clear and so
    // white. Column 60 comes from 150, black at alpha 128 over white, about 127 grey. Column 100
    // comes from 250, which is red.
    const ImportedPicture result = prep::importPicture(file);
    verifySheetPicture(result);
    QCOMPARE(result.picture.size(), QSize(120, 40));
    QCOMPARE(result.picture.pixel(20, 20), qRgb(255, 255, 255));
    QVERIFY2(near(result.picture.pixel(60, 20), QColor(127, 127, 127)),
             qPrintable(describe(result.picture.pixel(60, 20))));
    QVERIFY(near(result.picture.pixel(100, 20), Qt::red));
    QCOMPARE(testing::readFile(file), bytes);
}

void TestPictureImport::largePhotoAtReducedSize()
{
    // 4000 by 3000 must come out at 120 by 90, like the 12-megapixel row of sheetSizes.
    const QByteArray bytes = encoded(halves(4000, 3000), "jpeg", 90);
    const QString file = write(u"large.jpg"_s, bytes);

    const ImportedPicture result = prep::importPicture(file);
    verifySheetPicture(result);
    QCOMPARE(result.picture.size(), QSize(120, 90));
    QVERIFY(redOn(result.picture, Side::Left));
    QCOMPARE(testing::readFile(file), bytes);

    // The import works under a limit that refuses the photo at full size.
    QCOMPARE(QImageReader::allocationLimit(), prep::PictureDecodingLimit);
    QImageReader fullSize(file);
    // ignoreMessage both hides Qt's warning and fails the test if that warning is not printed, so
    // the refusal at full size is proven.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"exceeds the current allocation limit"_s));
    QVERIFY(fullSize.read().isNull());
}

void TestPictureImport::turnedByOrientationTag_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<Side>("red");
    // Orientation 3 turns the picture by 180 degrees, putting red on the right. Orientation 6
    // means a quarter turn clockwise for display, which moves the left edge to the top;
    // orientation 8 moves it to the bottom. Quarter turns make 800 by 400 stand 400 by 800, shown
    // at 60 by 120.
    QTest::newRow("as stored (1)") << 1 << QSize(120, 60) << Side::Left;
    QTest::newRow("upside down (3)") << 3 << QSize(120, 60) << Side::Right;
    QTest::newRow("turned a quarter clockwise (6)") << 6 << QSize(60, 120) << Side::Top;
    QTest::newRow("turned a quarter the other way (8)") << 8 << QSize(60, 120) << Side::Bottom;
}

void TestPictureImport::turnedByOrientationTag()
{
    QFETCH(int, orientation);
    QFETCH(QSize, expected);
    QFETCH(Side, red);
    // Each row writes a file named after its orientation, so no row overwrites another's file.
    const QByteArray bytes = withOrientation(encoded(halves(800, 400), "jpeg", 95), quint16(orientation));
    const QString file = write(u"phone-%1.jpg"_s.arg(orientation), bytes);

    const ImportedPicture result = prep::importPicture(file);
    verifySheetPicture(result);
    QCOMPARE(result.picture.size(), expected);
    QVERIFY(redOn(result.picture, red));
    QCOMPARE(testing::readFile(file), bytes);
}

void TestPictureImport::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // null: no file of the name
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("failure");

    const QString heic =
        u"HEIC 形式の画像は、このプログラムでは読めません。JPEG か PNG で保存し直してから加えてください。"_s;
    QTest::newRow("HEIC photo") << u"IMG_0001.HEIC"_s << isoMediaHead("heic", "mif1heic") << u"HEIC"_s
                                << heic;
    QTest::newRow("HEIC photo named .jpg")
        << u"IMG_0002.jpg"_s << isoMediaHead("mif1", "mif1heic") << u"HEIC"_s << heic;
    QTest::newRow("AVIF")
        << u"a.avif"_s << isoMediaHead("avif", "avifmif1miaf") << u"AVIF"_s
        << u"AVIF 形式の画像は、このプログラムでは読めません。JPEG か PNG で保存し直してから加えてください。"_s;

    QByteArray cut = encoded(halves(300, 150), "png");
    // Dropping the second half of the bytes cuts the PNG partway through its data.
    cut.chop(cut.size() / 2);
    QTest::newRow("PNG cut short")
        << u"cut.png"_s << cut << u"PNG"_s
        << u"PNG 形式の画像として読めません。ファイルが壊れているか、途中で切れています。"_s;
    QTest::newRow("no picture, named .jpg")
        << u"note.jpg"_s << QByteArray("These are not the bytes of a picture.\n") << QString()
        << u"名前は .jpg ですが、中身は読める形式の画像ではありません。"_s;
    QTest::newRow("no picture") << u"notes.txt"_s << QByteArray("Nor are these.\n") << QString()
                                << u"画像として読める形式のファイルではありません。"_s;
    // QByteArray("") is not null, so an empty file is written here, while the null QByteArray() in
    // the next row writes no file at all.
    QTest::newRow("empty file") << u"empty.png"_s << QByteArray("") << QString()
                                << u"中身のない空のファイルです。"_s;
    QTest::newRow("no such file") << u"missing.png"_s << QByteArray() << QString()
                                  << u"ファイルを開けません（ファイルが見つかりません）。"_s;
    // A bitmap cannot be decoded at reduced size: one above the limit at full
    // size is refused from its header, before its pixels are read.
    QTest::newRow("bitmap too large to decode")
        << u"huge.bmp"_s << testing::bitmapFile(40, 5000, 5000, 64) << u"BMP"_s
        << u"BMP 形式の画像が大きすぎて読めません（5000 × 5000 ピクセル）。小さくするか JPEG にしてから加えてください。"_s;
}

void TestPictureImport::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    QFETCH(QString, failure);
    // Each row gets a folder of its own, so folderContent sees only this row's file. A refused
    // import must neither change it nor leave anything beside it.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(name);
    if (!bytes.isNull()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
    }
    const auto before = folderContent(folder.path());

    const ImportedPicture result = prep::importPicture(file);
    QVERIFY(result.picture.isNull());
    QCOMPARE(result.failure, failure);
    QCOMPARE(result.format, format);
    QVERIFY(folderContent(folder.path()) == before);
}

void TestPictureImport::jobDeliversEachResultOnce()
{
    // Pictures of different sizes, so that each result shows its file, drawn
    // from SVG on the workers too, and two files refused among them.
    QStringList files;
    std::map<int, QSize> expected;
    // Index 5 is a HEIC file that is refused, and index 9 names a file that is never written. The
    // others are 60 + 4i by 50, from 64 to 112 wide, all within the kept range, so each result's
    // size shows which file it came from. Every third one is SVG.
    for (int i = 0; i < 14; ++i) {
        if (i == 5) {
            files << write(u"job-refused.heic"_s, isoMediaHead("heic", "mif1heic"));
        } else if (i == 9) {
            files << path(u"job-missing.png"_s);
        } else {
            const int width = 60 + 4 * i;
            files << (i % 3 == 0 ? write(u"job-%1.svg"_s.arg(i), halvesSvg(width, 50))
                                 : write(u"job-%1.png"_s.arg(i), encoded(halves(width, 50), "png")));
            expected[i] = QSize(width, 50);
        }
    }

    // The default importer and thread count are used; at least one worker must exist.
    PictureImportJob job;
    QVERIFY(job.threadCount() >= 1);
    std::map<int, ImportedPicture> results;
    int repeated = 0;
    bool onJobThread = true;
    QList<int> progress;
    int finished = 0;
    int resultsAtFinish = -1;
    connect(&job, &PictureImportJob::pictureReady, this, [&](int index, const ImportedPicture &picture) {
        // Whatever thread the workers run on, each result must be delivered on the thread the job
        // lives in.
        onJobThread = onJobThread && QThread::currentThread() == job.thread();
        // emplace fails only for an index already delivered, so any repeat is counted.
        if (!results.emplace(index, picture).second)
            ++repeated;
    });
    connect(&job, &PictureImportJob::progress, this, [&](int done, int total) {
        // Every progress report carries the full count of 14, including refused files.
        QCOMPARE(total, files.size());
        progress << done;
    });
    connect(&job, &PictureImportJob::finished, this, [&] {
        ++finished;
        // Capturing the count at finish shows that every result arrived before finished, not after
        // it.
        resultsAtFinish = int(results.size());
    });

    // start returns at once; the run goes on in the workers while this thread waits in QTRY.
    job.start(files);
    QVERIFY(job.isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 60000);
    QVERIFY(!job.isRunning());
    QVERIFY(onJobThread);
    QCOMPARE(repeated, 0);
    QCOMPARE(resultsAtFinish, files.size());
    QCOMPARE(int(results.size()), files.size());
    QList<int> counted;
    for (int done = 1; done <= files.size(); ++done)
        counted << done;
    // Progress must run 1, 2, … 14, one step per file in order, whether or not the file was
    // refused.
    QCOMPARE(progress, counted);
    for (const auto &[index, result] : results) {
        if (expected.count(index)) {
            verifySheetPicture(result);
            QCOMPARE(result.picture.size(), expected[index]);
            QVERIFY(redOn(result.picture, Side::Left));
        } else {
            QVERIFY(result.picture.isNull());
            QVERIFY(!result.failure.isEmpty());
        }
    }
    // A refused file still reports the format found in its content.
    QCOMPARE(results[5].format, u"HEIC"_s);
    QCOMPARE(results[9].failure, u"ファイルを開けません（ファイルが見つかりません）。"_s);

    // An empty list ends at once, from the event loop.
    job.start({});
    // Starting with an empty list does not emit finished inside start; the signal comes on a later
    // pass of the event loop, so the count is still 1 here.
    QCOMPARE(finished, 1);
    QTRY_COMPARE(finished, 2);
    QCOMPARE(int(results.size()), files.size());
}

namespace {

// An importer that holds a worker in each of its first files until the test
// lets it go.
struct HeldImporter {
    // The default of the largest int makes every call wait for a release.
    explicit HeldImporter(int heldCalls = std::numeric_limits<int>::max()) : held(heldCalls) {}
    const int held;
    std::atomic<int> calls{0};
    std::atomic<int> returned{0};
    QSemaphore entered;
    QSemaphore release;

    PictureImportJob::Importer importer()
    {
        return [this](const QString &file) {
            // `calls` counts each call before the comparison, so only the first `held` calls post
            // `entered` and then wait on `release`. Permits released beforehand let a held call
            // pass at once.
            if (calls++ < held) {
                entered.release();
                release.acquire();
            }
            ImportedPicture result;
            result.picture = QImage(50, 50, QImage::Format_RGB32);
            // The file name is stored as the format, so a test can tell which file, and which run,
            // a result came from.
            result.format = file;
            ++returned;
            return result;
        };
    }
};

} // namespace

void TestPictureImport::cancelStopsTheWorkers()
{
    HeldImporter held;
    // Two workers and a held importer make the moment of cancel fixed: both are inside a file.
    PictureImportJob job(held.importer(), 2);
    QCOMPARE(job.threadCount(), 2);
    QSignalSpy ready(&job, &PictureImportJob::pictureReady);
    QSignalSpy progress(&job, &PictureImportJob::progress);
    QSignalSpy finished(&job, &PictureImportJob::finished);
    QStringList files;
    for (int i = 0; i < 20; ++i)
        files << u"file-%1"_s.arg(i);

    job.start(files);
    // Waits until both workers hold a file, so the cancel falls while they are mid-import.
    QVERIFY(held.entered.tryAcquire(2, 10000));
    job.cancel();
    // Lets the two held calls return; their results come after the cancel.
    held.release.release(2);
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(!job.isRunning());
    // Each worker ended the file it held and took no other; their results,
    // which came after the cancel, were not handed on.
    QCOMPARE(held.calls.load(), 2);
    QCOMPARE(ready.count(), 0);
    QCOMPARE(progress.count(), 0);

    // The job starts again and delivers the new run whole.
    held.release.release(3);
    job.start(files.mid(0, 3));
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(ready.count(), 3);
    QCOMPARE(progress.count(), 3);
    // The last report is (3, 3): three done of three.
    QCOMPARE(progress.last(), (QList<QVariant>{3, 3}));
    // Two calls from the cancelled run plus three from the new one.
    QCOMPARE(held.calls.load(), 5);
}

void TestPictureImport::laterStartCutsTheRun()
{
    HeldImporter held;
    // A single worker makes the order fixed: old-0 is held when the later start comes.
    PictureImportJob job(held.importer(), 1);
    QSignalSpy ready(&job, &PictureImportJob::pictureReady);
    QSignalSpy finished(&job, &PictureImportJob::finished);

    job.start({u"old-0"_s, u"old-1"_s, u"old-2"_s});
    QVERIFY(held.entered.tryAcquire(1, 10000));
    job.start({u"new-0"_s, u"new-1"_s});
    // Three permits let old-0 return and then the two new files pass.
    held.release.release(3);
    QTRY_COMPARE(finished.count(), 1);
    // old-0's result is dropped, and old-1 and old-2 are never read, as the count of 3 calls
    // shows: old-0, new-0 and new-1.
    QCOMPARE(ready.count(), 2);
    for (const QList<QVariant> &signal : ready)
        QVERIFY(signal.at(1).value<ImportedPicture>().format.startsWith(u"new-"_s));
    QCOMPARE(held.calls.load(), 3);
}

void TestPictureImport::destroyingWaitsForTheWorkers()
{
    // Only the first two calls are held; later ones return at once, so the workers may take more
    // files before the destructor stops them.
    HeldImporter held(2);
    int arrived = 0;
    const QStringList files{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s};
    {
        PictureImportJob job(held.importer(), 2);
        connect(&job, &PictureImportJob::pictureReady, this, [&] { ++arrived; });
        connect(&job, &PictureImportJob::finished, this, [&] { ++arrived; });
        job.start(files);
        QVERIFY(held.entered.tryAcquire(2, 10000));
        // The permits let the held calls finish while the job is destroyed at the end of this
        // scope, with its workers still running.
        held.release.release(2);
    }
    // The destructor returned once every worker had left the file it was in;
    // what they sent never arrives.
    QCOMPARE(held.returned.load(), held.calls.load());
    QVERIFY(held.calls.load() >= 2);
    // processEvents delivers anything posted to this thread, yet none of the job's signals may
    // reach the connected lambdas.
    QCoreApplication::processEvents();
    QCOMPARE(arrived, 0);
}

QTEST_MAIN(TestPictureImport)
#include "tst_pictureimport.moc"
