/*
 * Builds a class set one page at a time. The constructor checks the request, resolves the queue or
 * file target and its page, opens the data folder and sheet maker, and opens a temporary save file
 * that a checked device feeds to the PDF document. addPage draws each sheet from a seed derived
 * from its index, then the keys for the same indices, and collects warnings once per identity.
 * finish ends the document, commits the file and submits a job when printing. Any failure calls
 * cancel, which discards the output, and the ended flag makes later calls refuse.
 */
#include "sheets/SetMaker.h"

#include "common/Failure.h"
#include "common/IoErrorMessages.h"
#include "sheets/CheckedDevice.h"
#include "sheets/DataFolder.h"
#include "sheets/PrintSubmit.h"
#include "sheets/SheetDocument.h"
#include "sheets/SheetMaker.h"
#include "sheets/SheetSeeds.h"
#include "toolkit/Console.h"
#include "toolkit/Cp932.h"
#include "toolkit/HostFiles.h"
#include "toolkit/HostSaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace sheets {

using toolkit::byLocale;

namespace {

// The name of the set's PDF in its temporary folder for a print.
const QString PrintFileName = QStringLiteral("set.pdf");

// The failure of a write, an open or a commit of the output: the window's
// message for the code and, where the code is the host's own error number,
// the host's text for it.
SheetFailure outputFailure(int code, const std::string &cp932Message, const QString &file)
{
    // Codes of 5 or below and the device code get the window's message alone; any other code is
    // taken as a host error number and its strerror text is appended.
    if (code <= 5 || code == toolkit::IoDeviceErrorCode)
        return SheetFailure::fromWindow(cp932Message, file);
    // For example, the message followed by ": " and the host's text for that number, then a
    // period.
    return SheetFailure(toolkit::fromCp932(cp932Message) + QStringLiteral(": ")
                            + QString::fromLocal8Bit(std::strerror(code)) + QStringLiteral("."),
                        file);
}

SheetFailure outputFailure(const EInOutError &failure, const QString &file)
{
    return outputFailure(failure.code(), failure.message(), file);
}

// A 640 by 480 picture gives "640 × 480".
QString sizeText(const QSize &size) { return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()); }

} // namespace

QString SetWarning::text() const
{
    switch (kind) {
    case Kind::UncountedPrice:
        return byLocale(QStringLiteral("%1: %2: 値段「%3」は数ではないので、合計を「?」にします"),
                        QStringLiteral("%1: %2: the price \"%3\" is no number; the total shows \"?\""))
            .arg(setKind, item, price);
    case Kind::PictureTooLarge:
        // Not too wide means the picture is only too tall; that case fits five across and only its
        // top is cut.
        if (!tooWide)
            return byLocale(QStringLiteral("%1: %2: 絵 (%3 ピクセル) は高すぎて上が切れます。入るのは %4 までです"),
                            QStringLiteral("%1: %2: the picture (%3 pixels) is too tall for its row and its top is "
                                           "cut off; up to %4 fit"))
                .arg(setKind, pictureFile, sizeText(pictureSize), sizeText(largestFit));
        return byLocale(tooTall ? QStringLiteral("%1: %2: 絵 (%3 ピクセル) は五つ並べるには幅も高さも大きすぎます。"
                                                 "五つ並ぶのは %4 までです。枠の外は切れ、切れた値段は答えに入りません")
                                : QStringLiteral("%1: %2: 絵 (%3 ピクセル) は五つ並べるには幅が広すぎます。"
                                                 "五つ並ぶのは %4 までです。枠の外は切れ、切れた値段は答えに入りません"),
                        tooTall ? QStringLiteral("%1: %2: the picture (%3 pixels) is too wide and too tall for five "
                                                 "in a row, which fit up to %4; what lies past the box's edge is cut "
                                                 "off, and prices cut off are left out of the key")
                                : QStringLiteral("%1: %2: the picture (%3 pixels) is too wide for five in a row, "
                                                 "which fit up to %4; what lies past the box's edge is cut off, and "
                                                 "prices cut off are left out of the key"))
            .arg(setKind, pictureFile, sizeText(pictureSize), sizeText(largestFit));
    case Kind::LabelCutOff:
        return byLocale(QStringLiteral("%1: %2: 値段「%3円」が枠からはみ出すので、答えの合計に入れません"),
                        QStringLiteral("%1: %2: the price \"%3円\" reaches past its box's edge and is left out of "
                                       "the key"))
            .arg(setKind, item, price);
    }
    // Reached only for a kind value outside the three listed.
    return QString();
}

// The first warning of an identity is kept and later ones are dropped, so a warning's sheet is the
// first sheet it was found on.
void SetWarnings::add(SetWarning warning, const QString &identity)
{
    if (m_given.contains(identity))
        return;
    m_given.insert(identity);
    m_warnings.push_back(std::move(warning));
}

void SetWarnings::addSheet(const generation::SheetReport &report,
                           const std::array<RowKey, generation::ProblemRows> &key, int sheet, int itemGap)
{
    // Builds the fields every kind shares; the picture path prefers the cleaned pictureFile and
    // falls back to the converted picturePath when pictureFile is empty.
    auto itemWarning = [&](SetWarning::Kind kind, const generation::DrawnItem &item) {
        SetWarning warning;
        warning.kind = kind;
        warning.setKind = m_kind;
        warning.item = toolkit::fromCp932(item.name);
        warning.price = toolkit::fromCp932(item.price);
        warning.pictureFile = item.pictureFile.empty() ? toolkit::fromCp932(item.picturePath)
                                                       : QDir::cleanPath(QString::fromStdString(item.pictureFile));
        warning.pictureSize = QSize(item.picture.width, item.picture.height);
        warning.sheet = sheet;
        return warning;
    };
    // Uncounted prices matter only for a set with keys, so without answers none are reported.
    if (m_answers) {
        for (std::size_t p = 0; p < key.size(); ++p)
            for (const std::size_t i : key[p].uncounted) {
                SetWarning warning = itemWarning(SetWarning::Kind::UncountedPrice, report.rows[p].items[i]);
                const QString identity = QStringLiteral("price\n%1\n%2").arg(warning.item, warning.price);
                add(std::move(warning), identity);
            }
    }
    // cutOffItems fills fit with the largest picture size that still fits five in a row.
    PictureFit fit;
    const std::vector<CutOffItem> blamed = cutOffItems(report, itemGap, fit);
    // A sheet counts once if any row is cut off, even when all its warnings were already given on
    // earlier sheets.
    bool cutOff = false;
    for (const RowKey &row : key)
        cutOff = cutOff || row.cutOff;
    if (cutOff)
        ++m_sheetsCutOff;
    for (const CutOffItem &item : blamed) {
        const generation::DrawnItem &drawn = report.rows[item.row].items[item.item];
        // A label-only cut-off is keyed by item and price, while a picture is keyed by its file
        // alone, so one picture shared by several items warns once.
        if (item.labelOnly()) {
            SetWarning warning = itemWarning(SetWarning::Kind::LabelCutOff, drawn);
            const QString identity = QStringLiteral("label\n%1\n%2").arg(warning.item, warning.price);
            add(std::move(warning), identity);
            continue;
        }
        SetWarning warning = itemWarning(SetWarning::Kind::PictureTooLarge, drawn);
        warning.tooWide = item.tooWide;
        warning.tooTall = item.tooTall;
        warning.largestFit = QSize(fit.width, fit.height);
        const QString identity = QStringLiteral("picture\n%1").arg(warning.pictureFile);
        add(std::move(warning), identity);
    }
}

// Builds the job form when printed and the file form otherwise, then appends the cut-off count
// when any sheet had one.
QString SetSummary::text() const
{
    const QString pagesText =
        byLocale(QStringLiteral("%1 ページ").arg(pages),
                 pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pages));
    QString line = printed ? byLocale(QStringLiteral("%1: ジョブ %2、%3、最初のシード %4"),
                                      QStringLiteral("%1: job %2, %3, first seed %4"))
                                 .arg(destination)
                                 .arg(job)
                                 .arg(pagesText)
                                 .arg(firstSeed)
                           : byLocale(QStringLiteral("%1: %2、最初のシード %3"), QStringLiteral("%1: %2, first seed %3"))
                                 .arg(destination, pagesText)
                                 .arg(firstSeed);
    if (sheetsCutOff > 0)
        line += byLocale(QStringLiteral("。%1 枚の用紙で品物が枠の端で切れています (上の注意を参照)").arg(sheetsCutOff),
                         (sheetsCutOff == 1 ? QStringLiteral("; on 1 sheet")
                                            : QStringLiteral("; on %1 sheets").arg(sheetsCutOff))
                             + QStringLiteral(" items are cut off at a box's edge (see the warnings above)"));
    return line;
}

// For example, sheet 3 of 30 gives "No. 3/30   kind   seed N", and a key page adds the key mark.
QString pageLine(int number, int count, const QString &kind, std::uint32_t seed, bool key)
{
    QString line = QStringLiteral("No. %1/%2   %3   seed %4").arg(number).arg(count).arg(kind).arg(seed);
    if (key)
        line += QStringLiteral("   答え");
    return line;
}

QString setTitle(const SetRequest &request)
{
    return QStringLiteral("ペルバリン %1 %2枚").arg(request.kind).arg(request.count);
}

// Members are destroyed in reverse order, so the document goes before the device it writes to and
// the device before the file it feeds.
struct SetMaker::Parts {
    SetRequest request;
    SetDestination destination;
    QString target;         // the file's absolute path, or the queue
    PageSetup page;
    std::optional<DataFolder> data;
    std::unique_ptr<SheetMaker> maker;
    QString printFolder;    // the temporary folder of a print
    QString shownFile;      // the file named in failures of the output
    std::optional<toolkit::HostSaveFile> file;
    std::unique_ptr<CheckedDevice> device;
    std::unique_ptr<SheetDocument> document;
    SetWarnings warnings;
    int made = 0;
    bool ended = false;

    // The warnings take the set's kind and whether keys are made, which decides if uncounted
    // prices are reported.
    Parts(const SetRequest &r, const SetDestination &d) : request(r), destination(d), warnings(r.kind, r.answers) {}

    bool printing() const { return destination.kind == SetDestination::Kind::Printer; }
    // With keys, 30 sheets make 60 pages: the 30 sheets, then their 30 keys.
    int pageCount() const { return request.answers ? 2 * request.count : request.count; }

    void openOutput();
    void checkDevice() const;
    void removePrintFolder() noexcept;
};

// A print writes to a new folder under the temporary path, and a file target writes beside the
// target; either way the save file is only committed in finish.
void SetMaker::Parts::openOutput()
{
    std::string hostName;
    if (printing()) {
        // mkdtemp replaces the trailing XXXXXX in the buffer itself, so the array must be writable
        // and afterwards holds the created folder.
        QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/pelvarin05-sheets-XXXXXX"));
        if (!::mkdtemp(folder.data())) {
            // errno is read at once, before any later call can overwrite it.
            const int error = errno;
            const std::string name = QFile::encodeName(QDir::tempPath()).toStdString();
            const int code = toolkit::inOutErrorCode(error, name + "/x");
            throw outputFailure(code, common::ioErrorMessage(code), QDir::tempPath());
        }
        printFolder = QFile::decodeName(folder);
        // Failures of a print's output name this file, the folder plus set.pdf.
        shownFile = printFolder + u'/' + PrintFileName;
    } else {
        shownFile = target;
    }
    hostName = QFile::encodeName(shownFile).toStdString();
    try {
        // Creation errors become a SheetFailure naming the shown file rather than the host name.
        file.emplace(toolkit::HostSaveFile::create(hostName, toolkit::HostSaveFile::InPlace::Refused));
    } catch (const EInOutError &failure) {
        throw outputFailure(failure, shownFile);
    }
    // Every byte the document writes passes through the device to the save file.
    device = std::make_unique<CheckedDevice>([this](std::string_view bytes) { file->write(bytes); });
    document = std::make_unique<SheetDocument>(device.get(), page, setTitle(request));
}

// The document reports only true or false, so the device's own code and message are thrown when it
// recorded a failure.
void SetMaker::Parts::checkDevice() const
{
    if (device->failed())
        throw outputFailure(device->failureCode(), device->failureMessage(), shownFile);
}

// Empty for a file target; cleared after removal so a second call does nothing.
void SetMaker::Parts::removePrintFolder() noexcept
{
    if (printFolder.isEmpty())
        return;
    QDir(printFolder).removeRecursively();
    printFolder.clear();
}

SetMaker::SetMaker(const SetRequest &request, const SetDestination &destination, const QString &dataFolder)
    : m(std::make_unique<Parts>(request, destination))
{
    // Checked before the try while nothing is open, so an invalid request throws without any
    // cleanup.
    if (request.lower < 1 || request.lower > request.upper || request.upper > generation::MaxItemsPerRow
        || request.count < 1 || request.count > MostSheets || request.seed >= SeedsPerDay)
        throw std::invalid_argument("class set request out of range");
    try {
        if (m->printing()) {
            const PrintQueue queue = printQueue(destination.name, request.paper);
            m->target = queue.name;
            m->page = queue.page;
        } else {
            m->target = QFileInfo(destination.name).absoluteFilePath();
            m->page = filePageSetup(request.paper);
            const QDir folder = QFileInfo(m->target).absoluteDir();
            // The folder is checked here so a missing one fails before any page is made.
            if (!folder.exists())
                throw SheetFailure(byLocale(QStringLiteral("フォルダー %1 がありません"),
                                            QStringLiteral("the folder %1 does not exist"))
                                       .arg(folder.absolutePath()),
                                   m->target);
        }
        // The data folder must be open before the maker, which takes its base.
        m->data.emplace(DataFolder::open(dataFolder));
        m->maker = std::make_unique<SheetMaker>(request.kind, request.lower, request.upper, m->data->base());
        m->openOutput();
    } catch (...) {
        cancel();
        throw;
    }
}

SetMaker::~SetMaker() { cancel(); }

const SetRequest &SetMaker::request() const { return m->request; }

const PageSetup &SetMaker::page() const { return m->page; }

int SetMaker::pageCount() const { return m->pageCount(); }

int SetMaker::pagesMade() const { return m->made; }

bool SetMaker::ended() const { return m->ended; }

const SetWarnings &SetMaker::warnings() const { return m->warnings; }

void SetMaker::addPage()
{
    // Refused once ended or once all pageCount pages exist.
    if (m->ended || m->made >= m->pageCount())
        throw std::logic_error("no page left to make");
    try {
        const int count = m->request.count;
        // With count 30, made 0 to 29 are sheets with index 0 to 29; made 30 to 59 are keys with
        // index made − 30, so each key redraws its sheet from the same seed.
        const bool key = m->made >= count;
        const int index = key ? m->made - count : m->made;
        const std::uint32_t seed = sheetSeed(m->request.seed, std::uint64_t(index));
        QImage image = m->maker->sheet(seed);
        const std::array<RowKey, generation::ProblemRows> rowKeys = sheetKey(m->maker->report());
        // Warnings come only from sheets, so each sheet is reported once and keys add nothing.
        if (key)
            m->maker->writeAnswers(image, rowKeys);
        else
            m->warnings.addSheet(m->maker->report(), rowKeys, index + 1, SheetMaker::itemGap());
        const bool added = m->document->addPage(image, pageLine(index + 1, count, m->request.kind, seed, key));
        // The device is checked first, so its own error wins over the generic device message
        // below.
        m->checkDevice();
        if (!added)
            throw outputFailure(toolkit::IoDeviceErrorCode, common::ioErrorMessage(toolkit::IoDeviceErrorCode),
                                m->shownFile);
        // Raised only after the page is fully added, so a failed page is not counted.
        ++m->made;
    } catch (...) {
        cancel();
        throw;
    }
}

SetSummary SetMaker::finish()
{
    // Refused until every page is made, and once ended.
    if (m->ended || m->made < m->pageCount())
        throw std::logic_error("the set is not ready to finish");
    SetSummary summary;
    try {
        // Ending the painter writes the rest of the PDF, so the device is checked afterwards.
        const bool ended = m->document->finish();
        m->checkDevice();
        if (!ended)
            throw outputFailure(toolkit::IoDeviceErrorCode, common::ioErrorMessage(toolkit::IoDeviceErrorCode),
                                m->shownFile);
        m->document.reset();
        try {
            m->file->commit();
        } catch (const EInOutError &failure) {
            throw outputFailure(failure, m->shownFile);
        }
        summary.printed = m->printing();
        summary.destination = m->target;
        // The job is submitted from the committed file in the print folder.
        if (m->printing())
            summary.job = submitPrintJob(m->target, m->shownFile, setTitle(m->request), m->page.paper);
    } catch (...) {
        cancel();
        throw;
    }
    // Set only after every step that can throw has succeeded.
    m->ended = true;
    m->file.reset();
    m->device.reset();
    m->removePrintFolder();
    summary.pages = m->made;
    summary.firstSeed = m->request.seed;
    summary.sheetsCutOff = m->warnings.sheetsCutOff();
    return summary;
}

void SetMaker::cancel() noexcept
{
    // Makes a repeated cancel, or a cancel after finish, do nothing.
    if (m->ended)
        return;
    m->ended = true;
    // The document's end still writes; none of it is kept.
    if (m->device)
        m->device->discardWrites();
    m->document.reset();
    m->device.reset();
    // Closes and removes the temporary file; the target stays as it was.
    m->file.reset();
    m->removePrintFolder();
    m->maker.reset();
}

} // namespace sheets
