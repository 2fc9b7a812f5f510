// Pictures a teacher adds: 50 photos of 12 megapixels (4000 x 3000 JPEGs,
// half of them with an orientation tag that turns them upright) imported with
// prep::PictureImportJob on its worker threads, then each result written as
// the 24-bit bitmap the data folder keeps. Floor: the same number of threads of
// a thread pool, each decoding the same files with QImageReader alone at the
// same reduced size and saving the bitmap. Goal: at most 1.3 times the floor
// per photo. Meanwhile a 5 ms timer on the job's thread measures the longest
// gap of its event loop (goal: 100 ms at most), next to the same during the
// floor. The photos are drawn and written at the start of the run.

#include "BenchSupport.h"

#include "prep/PictureFormats.h"
#include "prep/PictureImport.h"
#include "support/TestText.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

namespace {
constexpr int Photos = 50;
constexpr int DistinctPhotos = 10;
constexpr int PhotoWidth = 4000;
constexpr int PhotoHeight = 3000;
constexpr int Rounds = 7;
constexpr double Goal = 1.3;
constexpr double GapGoal = 100;

// A photo-like picture: soft gradients, shapes and a little grain, so that
// the JPEG holds about as much as a phone's photo.
QImage photo(int seed)
{
    QImage image(PhotoWidth, PhotoHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, PhotoWidth, PhotoHeight);
    sky.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 90, 240));
    sky.setColorAt(1, QColor::fromHsv((seed * 47 + 150) % 360, 160, 90));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        painter.setBrush(QColor::fromHsv((seed * 31 + i * 53) % 360, 180, 200, 160));
        painter.drawEllipse(QPoint((seed * 997 + i * 613) % PhotoWidth, (seed * 389 + i * 271) % PhotoHeight),
                            200 + i * 60, 150 + i * 40);
    }
    painter.end();
    quint32 state = 2463534242u + quint32(seed);
    for (int y = 0; y < PhotoHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < PhotoWidth; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int grain = int(state % 13) - 6;
            const QRgb pixel = line[x];
            line[x] = qRgb(std::clamp(qRed(pixel) + grain, 0, 255), std::clamp(qGreen(pixel) + grain, 0, 255),
                           std::clamp(qBlue(pixel) + grain, 0, 255));
        }
    }
    return image;
}

void appendBigEndian(QByteArray &bytes, quint32 value, int size)
{
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// The JPEG with an Exif segment holding the orientation tag, after its JFIF segment.
QByteArray withOrientation(const QByteArray &jpeg, quint16 orientation)
{
    QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);
    appendBigEndian(tiff, 1, 2);
    appendBigEndian(tiff, 0x0112, 2);
    appendBigEndian(tiff, 3, 2);
    appendBigEndian(tiff, 1, 4);
    appendBigEndian(tiff, orientation, 2);
    appendBigEndian(tiff, 0, 2);
    appendBigEndian(tiff, 0, 4);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    appendBigEndian(segment, quint32(payload.size() + 2), 2);
    segment += payload;
    const int jfifEnd = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    QByteArray result = jpeg;
    result.insert(jfifEnd, segment);
    return result;
}

QStringList writePhotos()
{
    QStringList files;
    for (int seed = 0; seed < DistinctPhotos; ++seed) {
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(90);
            if (!writer.write(photo(seed)))
                qFatal("cannot write a photo: %s", qPrintable(writer.errorString()));
        }
        const QByteArray turned = withOrientation(jpeg, 6);
        for (int copy = seed; copy < Photos; copy += DistinctPhotos) {
            const QString name = QStringLiteral("photo-%1.jpg").arg(copy, 2, 10, QLatin1Char('0'));
            testing::writeFile(name, copy % 2 ? turned : jpeg);
            files << QDir::current().absoluteFilePath(name);
        }
    }
    files.sort();
    return files;
}

QString bitmapPath(const QString &folder, int index)
{
    return QStringLiteral("%1/%2.bmp").arg(folder).arg(index, 2, 10, QLatin1Char('0'));
}

// Runs work, which starts something that calls done() when it ends, in an
// event loop with a 5 ms timer; gives the milliseconds until done and sets
// gap to the longest time between two ticks of the timer, or from the last
// tick to the end.
double timedInEventLoop(const std::function<void(std::function<void()>)> &work, double &gap)
{
    QEventLoop loop;
    QElapsedTimer clock;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(5);
    qint64 lastTick = 0;
    qint64 longest = 0;
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    double elapsed = 0;
    bool ended = false;
    clock.start();
    ticks.start();
    work([&] {
        elapsed = double(clock.nsecsElapsed()) / 1e6;
        longest = std::max(longest, clock.nsecsElapsed() - lastTick);
        ended = true;
        loop.quit();
    });
    if (!ended)
        loop.exec();
    ticks.stop();
    gap = double(longest) / 1e6;
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const testing::TempCwd folder;
    bench::Report report;

    try {
        const QStringList photos = writePhotos();
        const QString subjectOut = QDir::current().absoluteFilePath(QStringLiteral("imported"));
        const QString floorOut = QDir::current().absoluteFilePath(QStringLiteral("floor"));
        QDir().mkpath(subjectOut);
        QDir().mkpath(floorOut);

        prep::PictureImportJob job;
        const int threads = job.threadCount();
        QThreadPool floorPool;
        floorPool.setMaxThreadCount(threads);
        const QSize reduced = prep::sheetPictureSize(QSize(PhotoWidth, PhotoHeight));

        // The window shows each picture as it comes and writes the bitmaps
        // when the kind is saved: here right after the import.
        std::vector<QImage> pictures(Photos);
        int imported = 0;
        QObject::connect(&job, &prep::PictureImportJob::pictureReady,
                         [&](int index, const prep::ImportedPicture &picture) {
                             if (picture.picture.isNull())
                                 qFatal("the import refused %s: %s", qPrintable(photos.at(index)),
                                        qPrintable(picture.failure));
                             pictures[std::size_t(index)] = picture.picture;
                             ++imported;
                         });
        auto subject = [&](double &gap) {
            imported = 0;
            const double importing = timedInEventLoop(
                [&](std::function<void()> done) {
                    QObject::connect(&job, &prep::PictureImportJob::finished, &job, done,
                                     Qt::SingleShotConnection);
                    job.start(photos);
                },
                gap);
            if (imported != Photos)
                qFatal("the import delivered %d photos of %d", imported, Photos);
            const double writing = bench::millisecondsOf([&] {
                for (int index = 0; index < Photos; ++index) {
                    QFile out(bitmapPath(subjectOut, index));
                    if (!out.open(QIODevice::WriteOnly)
                        || out.write(prep::bitmap24File(pictures[std::size_t(index)])) < 0)
                        qFatal("cannot write %s", qPrintable(out.fileName()));
                }
            });
            return importing + writing;
        };

        auto floor = [&](double &gap) {
            std::atomic<int> left{Photos};
            std::atomic<int> failed{0};
            const double elapsed = timedInEventLoop(
                [&](std::function<void()> done) {
                    for (int index = 0; index < Photos; ++index) {
                        floorPool.start([&, index, done] {
                            QImageReader reader(photos.at(index));
                            reader.setScaledSize(reduced);
                            const QImage picture = reader.read();
                            if (picture.isNull() || !picture.save(bitmapPath(floorOut, index), "BMP"))
                                ++failed;
                            if (--left == 0)
                                QMetaObject::invokeMethod(qApp, done, Qt::QueuedConnection);
                        });
                    }
                },
                gap);
            if (failed.load() != 0)
                qFatal("the floor failed on %d photos", failed.load());
            return elapsed;
        };

        // One round of each before timing: plugins loaded, files in the page cache.
        double gap = 0;
        subject(gap);
        floor(gap);

        std::vector<double> subjectTimes;
        std::vector<double> floorTimes;
        std::vector<double> subjectGaps;
        std::vector<double> floorGaps;
        for (int round = 0; round < Rounds; ++round) {
            bench::alternate(
                round,
                [&] {
                    subjectTimes.push_back(subject(gap) / Photos);
                    subjectGaps.push_back(gap);
                },
                [&] {
                    floorTimes.push_back(floor(gap) / Photos);
                    floorGaps.push_back(gap);
                });
        }
        const double subjectGap = *std::max_element(subjectGaps.begin(), subjectGaps.end());
        const double floorGap = *std::max_element(floorGaps.begin(), floorGaps.end());

        const double subjectMedian = bench::median(subjectTimes);
        const double floorMedian = bench::median(floorTimes);
        report.add(bench::ratioFigure("pictures: import, per photo", subjectMedian, floorMedian, Goal));
        const auto printRounds = [](const char *what, const std::vector<double> &values) {
            std::string line;
            for (const double value : values) {
                line += ' ';
                line += bench::ms(value);
            }
            std::fprintf(stderr, "%s, round by round:%s\n", what, line.c_str());
        };
        printRounds("import per photo", subjectTimes);
        printRounds("floor per photo", floorTimes);
        printRounds("import's longest event-loop gap", subjectGaps);
        printRounds("floor's longest event-loop gap", floorGaps);
        bench::Figure gapFigure;
        gapFigure.path = "pictures: longest event-loop gap";
        gapFigure.value = bench::ms(subjectGap);
        gapFigure.floor = bench::ms(floorGap);
        gapFigure.ratio = "-";
        gapFigure.goal = "<= 100 ms";
        gapFigure.met = subjectGap <= GapGoal;
        report.add(gapFigure);
        std::fprintf(stderr, "%d threads, photos decoded at %dx%d\n", threads, reduced.width(),
                     reduced.height());
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "bench_pictures: %s\n", failure.what());
        return 2;
    }
    return report.exitStatus();
}
