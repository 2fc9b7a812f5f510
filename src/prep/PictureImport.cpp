/*
 * Turns one picture file into a sheet picture, and runs many such imports on a thread pool.
 * importPicture opens the file itself, refusing folders, devices and empty files. It picks a
 * reader by content, decodes at a reduced size where it can, then scales, lays the picture on
 * white and stamps it at 96 dpi. PictureImportJob's workers take file indices from a shared
 * counter and post each result back to the job's thread, where deliver emits pictureReady and
 * progress. Each worker posts one workerStopped when it stops, and after the last one end emits
 * finished. The shared Run ties results to their run, so results from a cancelled or replaced run
 * are dropped.
 */
#include "prep/PictureImport.h"

#include "common/IoErrorMessages.h"
#include "prep/PictureFormats.h"
#include "toolkit/Cp932.h"
#include "toolkit/HostFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <mutex>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace prep {

namespace {

// The resolution the sample pictures carry: 96 dots an inch.
constexpr int SheetDotsPerMeter = 3780;

// The bytes Qt counts for a decoded picture of the size: 4 a pixel, whatever
// the file's depth.
qint64 decodedBytes(const QSize &size) { return qint64(size.width()) * size.height() * 4; }

// 40 MB is 41,943,040 bytes, about 10.5 million pixels at 4 bytes each. A 4000 × 3000 photo needs
// 48,000,000 bytes, which is over the limit.
constexpr qint64 DecodingLimitBytes = qint64(PictureDecodingLimit) * 1024 * 1024;

// The picture stays null, which is what marks the result as refused.
ImportedPicture refused(QString format, QString failure)
{
    ImportedPicture result;
    result.format = std::move(format);
    result.failure = std::move(failure);
    return result;
}

QString openFailure(int errnoValue, const QByteArray &hostName)
{
    const int code = toolkit::inOutErrorCode(errnoValue, hostName.toStdString());
    return QStringLiteral("ファイルを開けません（%1）。")
        .arg(toolkit::fromCp932(common::ioErrorMessage(code)));
}

// Opens the file for reading into device, without waiting on a pipe or a
// device; gives why it cannot be read as a picture, or an empty text.
QString openPictureFile(const QString &file, QFile &device)
{
    const QByteArray hostName = QFile::encodeName(file);
    // O_NONBLOCK keeps a FIFO from blocking the open while it waits for a writer. The checks that
    // follow use this same descriptor, so the file that is checked is the file that is read.
    const int descriptor = ::open(hostName.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return openFailure(errno, hostName);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        const int failure = errno;
        ::close(descriptor);
        return openFailure(failure, hostName);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return S_ISDIR(status.st_mode) ? QStringLiteral("フォルダーです。画像のファイルを選んでください。")
                                       : QStringLiteral("ふつうのファイルではないため読めません。");
    }
    // An empty file is refused here with its own message, before Qt could give a vaguer one.
    if (status.st_size == 0) {
        ::close(descriptor);
        return QStringLiteral("中身のない空のファイルです。");
    }
    // From here the QFile owns the descriptor and closes it.
    if (!device.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return openFailure(EIO, hostName);
    return QString();
}

// The name of a format as Qt's readers are keyed, as people write it.
QString formatName(const QByteArray &key)
{
    // Qt keys some readers by their extension: "jpg" gives "JPEG", "tif" gives "TIFF", and any
    // other key is upper-cased, so "png" gives "PNG".
    if (key == "jpg")
        return QStringLiteral("JPEG");
    if (key == "tif")
        return QStringLiteral("TIFF");
    return QString::fromLatin1(key).toUpper();
}

// Why a file whose bytes Qt reads as no picture is refused.
ImportedPicture unreadable(const QString &file, const QByteArray &head)
{
    // Known formats are checked first, so a HEIC photo renamed .jpg is named as HEIC, not as a
    // JPEG that fails to read.
    const QString known = knownFormatOf(std::string_view(head.constData(), std::size_t(head.size())));
    if (!known.isEmpty())
        return refused(known,
                       QStringLiteral("%1 形式の画像は、このプログラムでは読めません。"
                                      "JPEG か PNG で保存し直してから加えてください。")
                           .arg(known));
    const QString suffix = QFileInfo(file).suffix();
    // The extension names a format Qt reads, but the content did not match it.
    if (!suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix.toLower().toLatin1()))
        return refused(
            QString(),
            QStringLiteral("名前は .%1 ですが、中身は読める形式の画像ではありません。").arg(suffix));
    return refused(QString(), QStringLiteral("画像として読める形式のファイルではありません。"));
}

QString brokenFailure(const QString &format)
{
    return QStringLiteral("%1 形式の画像として読めません。ファイルが壊れているか、途中で切れています。")
        .arg(format);
}

QString tooLargeFailure(const QString &format, const QSize &size)
{
    return QStringLiteral("%1 形式の画像が大きすぎて読めません（%2 × %3 ピクセル）。"
                          "小さくするか JPEG にしてから加えてください。")
        .arg(format)
        .arg(size.width())
        .arg(size.height());
}

} // namespace

QSize sheetPictureSize(const QSize &size)
{
    // A 0 × 0 size is taken as 1 × 1, whose longest side of 1 is doubled to 2 × 2.
    const int width = std::max(size.width(), 1);
    const int height = std::max(size.height(), 1);
    const int longest = std::max(width, height);
    int target = longest;
    // For example, 1200 × 800 becomes 120 × 80. 30 × 20 is raised to min(48, 60) = 48, giving 48 ×
    // 32. 20 × 10 is raised only to min(48, 40) = 40, giving 40 × 20.
    if (longest > SheetPictureMaximum)
        target = SheetPictureMaximum;
    else if (longest < SheetPictureMinimum)
        target = std::min(SheetPictureMinimum, 2 * longest);
    if (target == longest)
        return QSize(width, height);
    const auto side = [&](int length) {
        // The floor of 1 keeps thin pictures visible: 1000 × 3 becomes 120 × lround(0.36) = 0,
        // raised to 1.
        return std::max(1, int(std::lround(double(length) * target / longest)));
    };
    return QSize(side(width), side(height));
}

void limitPictureDecoding()
{
    static std::once_flag limited;
    // call_once makes the limit set exactly once, even when several threads arrive at the same
    // time.
    std::call_once(limited, [] { QImageReader::setAllocationLimit(PictureDecodingLimit); });
}

ImportedPicture importPicture(const QString &file)
{
    limitPictureDecoding();
    QFile device;
    if (const QString failure = openPictureFile(file, device); !failure.isEmpty())
        return refused(QString(), failure);
    // peek leaves the read position at the start for the reader, and keeps the first bytes for
    // unreadable to name a known format.
    const QByteArray head = device.peek(64);
    // The content names the format; the name's extension only for formats
    // that their bytes do not tell (TGA).
    QByteArray readerFormat = QImageReader::imageFormat(&device);
    if (readerFormat.isEmpty())
        readerFormat = QFileInfo(file).suffix().toLower().toLatin1();
    QImageReader reader(&device, readerFormat);
    if (!reader.canRead())
        return unreadable(file, head);
    const QString format = formatName(reader.format());

    // The size as stored, before any turn: the reader scales before it turns.
    const QSize stored = reader.size();
    // A reader that cannot tell the size before decoding skips both the scaled size and the size
    // check, and is bounded only by the allocation limit.
    if (stored.isValid() && !stored.isEmpty()) {
        const QSize target = sheetPictureSize(stored);
        // A reader that scales while it decodes never allocates the full-size picture, so a large
        // picture is not refused.
        if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
            if (target != stored)
                reader.setScaledSize(target);
        } else if (decodedBytes(stored) > DecodingLimitBytes) {
            // For example, 5000 × 4000 needs 80,000,000 bytes, so it is refused at once with its
            // size named, rather than failing later as a broken file.
            return refused(format, tooLargeFailure(format, stored));
        }
    }
    QString error;
    QImage picture = readUpright(reader, error);
    if (picture.isNull())
        return refused(format, brokenFailure(format));

    // The size is worked out again from the decoded, upright picture. A 4000 × 3000 photo is
    // decoded to 120 × 90 and turned to 90 × 120, which already fits, so it is not scaled again. A
    // reader that ignored the scaled size is scaled smoothly here.
    const QSize size = sheetPictureSize(picture.size());
    if (picture.size() != size)
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ImportedPicture result;
    result.picture = onWhite(picture);
    // onWhite kept the file's resolution, so it is replaced by the sheet's 96 dpi.
    result.picture.setDotsPerMeterX(SheetDotsPerMeter);
    result.picture.setDotsPerMeterY(SheetDotsPerMeter);
    result.format = format;
    return result;
}

// A run of the job: what its workers share, and what the job's own thread
// keeps about it. The workers read files and the importer, which no one
// changes after the start, and the two atomics; done and workersLeft are the
// job's thread's alone.
struct PictureImportJob::Run {
    // A copy of the caller's list, so later changes to the caller's list do not reach the workers.
    QStringList files;
    Importer importer;
    // fetch_add gives each index to exactly one worker.
    std::atomic<int> next{0};
    std::atomic<bool> cancelled{false};
    int done = 0;
    // It counts the workerStopped calls still to come. An empty list sets it to 1 to match the
    // single call that start queues.
    int workersLeft = 0;
    // Deliveries under way: a slot of pictureReady that runs an event loop
    // (a question box) lets further results and the workers' ends in.
    int delivering = 0;
    // It is set when the last worker stops while a pictureReady slot is still running. deliver
    // then calls end once that slot returns.
    bool endWaiting = false;
};

namespace {

ImportedPicture importOrFail(const PictureImportJob::Importer &importer, const QString &file)
{
    // An exception is turned into a refusal so that it never escapes a pool task, and the file
    // still gets a result.
    try {
        return importer(file);
    } catch (const std::bad_alloc &) {
        return refused(QString(), QStringLiteral("メモリが足りないため読めません。"));
    } catch (const std::exception &failure) {
        return refused(QString(),
                       QStringLiteral("読めません（%1）。").arg(QString::fromLocal8Bit(failure.what())));
    }
}

} // namespace

PictureImportJob::PictureImportJob(QObject *parent) : PictureImportJob(Importer(importPicture), 0, parent) {}

PictureImportJob::PictureImportJob(Importer importer, int threadCount, QObject *parent)
    : QObject(parent), m_importer(std::move(importer)), m_pool(std::make_unique<QThreadPool>())
{
    // At least one thread, even when idealThreadCount gives less.
    m_pool->setMaxThreadCount(threadCount > 0 ? threadCount : std::max(1, QThread::idealThreadCount()));
}

PictureImportJob::~PictureImportJob()
{
    if (m_run)
        m_run->cancelled.store(true);
    // Waits so that no worker is still running code that holds this job once the job is gone.
    m_pool->waitForDone();
}

void PictureImportJob::start(const QStringList &files)
{
    limitPictureDecoding();
    // The old run is marked cancelled, so its queued calls fail the run != m_run check and send
    // nothing, its finished included.
    if (m_run)
        m_run->cancelled.store(true);
    auto run = std::make_shared<Run>();
    run->files = files;
    run->importer = m_importer;
    m_run = run;
    if (files.isEmpty()) {
        run->workersLeft = 1;
        // Queued so that finished comes from the event loop, never from inside start.
        QMetaObject::invokeMethod(
            this, [this, run] { workerStopped(run); }, Qt::QueuedConnection);
        return;
    }
    // No more workers than files: 8 threads and 3 files start 3 workers.
    const int workers = std::min(threadCount(), int(files.size()));
    run->workersLeft = workers;
    for (int worker = 0; worker < workers; ++worker) {
        // Each task holds run, so the Run outlives m_run being reset or replaced.
        m_pool->start([this, run] {
            for (;;) {
                if (run->cancelled.load())
                    break;
                const int index = run->next.fetch_add(1);
                // With 3 files, the indices 0, 1 and 2 are imported, and whichever worker draws 3
                // or more stops.
                if (index >= run->files.size())
                    break;
                ImportedPicture picture = importOrFail(run->importer, run->files.at(index));
                QMetaObject::invokeMethod(
                    this, [this, run, index, picture = std::move(picture)] { deliver(run, index, picture); },
                    Qt::QueuedConnection);
            }
            // Each worker posts this after all its results, so the last workerStopped reaches the
            // queue after every delivery has been posted.
            QMetaObject::invokeMethod(
                this, [this, run] { workerStopped(run); }, Qt::QueuedConnection);
        });
    }
}

void PictureImportJob::cancel()
{
    if (m_run)
        m_run->cancelled.store(true);
}

bool PictureImportJob::isRunning() const { return m_run != nullptr; }

int PictureImportJob::threadCount() const { return m_pool->maxThreadCount(); }

void PictureImportJob::deliver(const std::shared_ptr<Run> &run, int index, const ImportedPicture &picture)
{
    // Results of a replaced or cancelled run are dropped here, on the job's thread.
    if (run != m_run || run->cancelled.load())
        return;
    const int done = ++run->done;
    // Counts deliveries that may be nested: a slot running an event loop can enter deliver or
    // workerStopped again before this one returns.
    ++run->delivering;
    Q_EMIT pictureReady(index, picture);
    // The slot may have cancelled or restarted the job, so the check is made again before
    // progress.
    if (run == m_run && !run->cancelled.load())
        Q_EMIT progress(done, int(run->files.size()));
    // Ends the run only when the last nested delivery unwinds and the run is still current.
    if (--run->delivering == 0 && run->endWaiting && run == m_run)
        end();
}

void PictureImportJob::workerStopped(const std::shared_ptr<Run> &run)
{
    // Stale runs do not touch the current run's count.
    if (run != m_run || --run->workersLeft > 0)
        return;
    // Ending now would emit finished while a pictureReady slot is still running, so the end is
    // left to deliver.
    if (run->delivering > 0)
        run->endWaiting = true;
    else
        end();
}

void PictureImportJob::end()
{
    // Reset before the signal, so isRunning is false in finished's slot and that slot may start a
    // new run.
    m_run.reset();
    Q_EMIT finished();
}

} // namespace prep
