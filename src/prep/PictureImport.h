#pragma once

// Pictures that teachers add, made into the pictures a sheet shows: read in
// any format Qt reads, turned upright, laid on white and sized to fit a row;
// many files at once on worker threads, handed one by one to the thread that
// asked for them.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QThreadPool;

namespace prep {

// The longest side of a sheet picture, in pixels: a larger picture is scaled
// down to SheetPictureMaximum, a smaller one enlarged to SheetPictureMinimum
// but never beyond twice its size.
inline constexpr int SheetPictureMaximum = 120;
inline constexpr int SheetPictureMinimum = 48;

// The most memory, in megabytes, that Qt may take for one decoded picture in
// a process that imports pictures (QImageReader::setAllocationLimit): enough
// for a screenshot of a 4K screen or an A4 page scanned at 300 dpi, too little
// for a 12-megapixel photo decoded at full size.
inline constexpr int PictureDecodingLimit = 40;

// What importing one file gives.
struct ImportedPicture {
    // The sheet picture: 32 bits a pixel without alpha (QImage::Format_RGB32),
    // its longest side as sheetPictureSize gives it; null when the file is
    // refused.
    QImage picture;
    // The format of the file's bytes: as Qt names a format it reads ("PNG",
    // "JPEG", "SVG", "WEBP"), or the usual name of a known format Qt cannot
    // read ("HEIC"); empty when the bytes are of no format known.
    QString format;
    // Why the file is refused: one line in Japanese, without the file's name,
    // that names its format where it is known; empty when picture is made.
    QString failure;
};

// Takes the size of a picture as it is shown (upright), at least 1 x 1; gives
// the size of its sheet picture: the same aspect, the longest side as the
// bounds above give it, no side below 1 pixel.
QSize sheetPictureSize(const QSize &size);

// Sets Qt's allocation limit for decoded pictures to PictureDecodingLimit,
// once in the process's life; later calls do nothing. The limit is the whole
// process's: a program calls this on its main thread before it reads any
// picture on another thread (PictureImportJob::start does), and a picture of
// more than the limit then fails to load anywhere in the process.
void limitPictureDecoding();

// Takes the path of a picture file; reads it as its content says, whatever
// its name, decoded at the reduced size where the format allows
// (QImageReader::setScaledSize, under limitPictureDecoding's limit, which it
// sets first), turned upright by a photo's orientation tag, transparency laid
// on white, and scaled smoothly to sheetPictureSize. A file Qt cannot read, a
// broken one, or one too large to decode is refused with its reason. Reads the
// file only and changes no file. Safe on several threads at once. Raises only
// std::bad_alloc.
ImportedPicture importPicture(const QString &file);

// Imports a list of files on worker threads and hands each result to the
// thread the job lives in, with the progress, one signal at a time, so that
// the thread's event loop stays free. The job must live in a thread with an
// event loop (a window's); a slot of its signals that wants it gone deletes it
// with deleteLater.
class PictureImportJob : public QObject {
    Q_OBJECT

public:
    // Makes one file's result; called on the worker threads, several at once.
    using Importer = std::function<ImportedPicture(const QString &file)>;

    // A job that imports with importPicture on QThread::idealThreadCount()
    // threads.
    explicit PictureImportJob(QObject *parent = nullptr);
    // A job that imports with importer on threadCount threads (0: as many as
    // QThread::idealThreadCount()).
    PictureImportJob(Importer importer, int threadCount, QObject *parent = nullptr);
    // Cancels a run in progress and waits until its workers have stopped,
    // each after the file it is reading.
    ~PictureImportJob() override;

    // Starts importing files. Each file's result comes as pictureReady with
    // the file's index in files, followed by progress; then finished. A run in
    // progress is cancelled first, and sends nothing more (not its finished
    // either). An empty list sends finished alone, from the event loop.
    void start(const QStringList &files);
    // Stops the run in progress: neither pictureReady nor progress comes after
    // this returns. The workers stop after the file each is reading; finished
    // comes when they have. Does nothing when no run is in progress.
    void cancel();
    // Whether a run has started and not yet sent finished.
    bool isRunning() const;
    // How many files are read at once.
    int threadCount() const;

Q_SIGNALS:
    // One file's result, once for each file of the run, in the order the
    // workers end them (not the list's).
    void pictureReady(int index, const prep::ImportedPicture &picture);
    // After each pictureReady: results come so far, of total files.
    void progress(int done, int total);
    // The run has ended: every result came, or it was cancelled and its
    // workers have stopped. Once for each start, unless a later start cut it.
    void finished();

private:
    struct Run;
    void deliver(const std::shared_ptr<Run> &run, int index, const ImportedPicture &picture);
    void workerStopped(const std::shared_ptr<Run> &run);
    void end();

    Importer m_importer;
    std::unique_ptr<QThreadPool> m_pool;
    std::shared_ptr<Run> m_run;
};

} // namespace prep
