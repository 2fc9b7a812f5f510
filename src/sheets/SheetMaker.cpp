#include "sheets/SheetMaker.h"

#include "UnitPelvarin05.h"
#include "common/DataPaths.h"
#include "common/Failure.h"
#include "common/IoErrorMessages.h"
#include "common/Messages.h"
#include "generation/Clock.h"
#include "generation/Placement.h"
#include "generation/SheetReport.h"
#include "sheets/DataFolder.h"
#include "toolkit/Console.h"
#include "toolkit/Controls.h"
#include "toolkit/CountField.h"
#include "toolkit/Cp932.h"
#include "toolkit/Dialogs.h"
#include "toolkit/EventGuard.h"
#include "toolkit/HostFiles.h"
#include "toolkit/KindSelector.h"
#include "toolkit/SheetText.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalBlocker>
#include <QTemporaryDir>

#include <new>

namespace sheets {

using toolkit::byLocale;

namespace {

// "メモリが不足しています"
const char outOfMemory[] = "\x83\x81\x83\x82\x83\x8a\x82\xaa\x95\x73\x91\xab\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7";

// Runs an operation of the window as one guarded event operation whose
// failure comes back here instead of going to the failure report: inside it
// the window's own guarded runs (its start, a field's change) pass their
// failures outward. Raises the operation's failure.
template <typename Operation>
void runCaught(Operation operation)
{
    std::exception_ptr failure;
    toolkit::runGuarded([&] {
        try {
            operation();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}

// Runs a window operation; a failure of it is raised as the SheetFailure that
// failureOf gives for it.
template <typename Operation, typename FailureOf>
void runOrFail(Operation operation, FailureOf failureOf)
{
    try {
        runCaught(operation);
    } catch (const Failure &failure) {
        throw failureOf(failure);
    } catch (const std::bad_alloc &) {
        throw SheetFailure::fromWindow(outOfMemory, QString());
    }
}

// The file a data-folder path names as the window opens it in base; the path
// as built where it would leave the data folder and names no file there.
QString fileOf(std::string_view cp932Path, const toolkit::BaseFolder &base)
{
    const std::optional<std::string> file = toolkit::resolvedFileName(cp932Path, base);
    return QString::fromStdString(file ? *file : base.fileName(toolkit::hostFileName(cp932Path)));
}

// The picture file a failed generation concerns; none when it did not fail
// at a picture.
QString failedFile(const generation::SheetReport &report, const toolkit::BaseFolder &base)
{
    if (!report.failure)
        return QString();
    const generation::ItemFailure &failure = *report.failure;
    return failure.pictureFile.empty() ? fileOf(failure.picturePath, base)
                                       : QString::fromStdString(failure.pictureFile);
}

// The failure of a renewal: for a picture that cannot be opened, the window's
// message with the picture named as the host names it (one kind of
// separator, from the data folder's base); any other with its file.
SheetFailure renewalFailure(const Failure &failure, const generation::SheetReport &report,
                            const toolkit::BaseFolder &base)
{
    const QString file = failedFile(report, base);
    if (dynamic_cast<const EFOpenError *>(&failure) && !file.isEmpty())
        return SheetFailure(toolkit::fromCp932(common::messages::CannotOpenStart) + file
                                + toolkit::fromCp932(toolkit::withClosingPeriod(common::messages::CannotOpenEnd)),
                            QString());
    return SheetFailure::fromWindow(failure.message(), file);
}

// The failure of a catalogue load: a catalogue that is not there names the
// kinds of the data folder as well.
SheetFailure catalogueFailure(const Failure &failure, const TFormPelvarin05 &window)
{
    SheetFailure read =
        SheetFailure::fromWindow(failure.message(), fileOf(common::cataloguePath(window.kind()), window.baseFolder()));
    const auto *io = dynamic_cast<const EInOutError *>(&failure);
    if (!io || io->code() != 2)
        return read;
    QStringList kinds;
    try {
        kinds = dataKinds(window.baseFolder());
    } catch (const SheetFailure &) {
        return read;
    }
    return SheetFailure(read.message(), read.file(),
                        byLocale(QStringLiteral("この種類はありません。データフォルダーの種類: %1"),
                                 QStringLiteral("no such kind; the kinds of the data folder: %1"))
                            .arg(kinds.join(QStringLiteral(", "))));
}

// Whether the catalogue table holds no item: nothing was read into it.
bool noItems(catalogue::CatalogueTable &table)
{
    return table.RowCount() == 1 && table.ColCount() == 2 && table.Cells(0, 0).empty() && table.Cells(1, 0).empty();
}

// A data folder just big enough for the window's start: an empty kind list,
// an empty catalogue of "いろいろ" and its one empty picture.
bool makeStandInData(const QString &folder)
{
    const QString data = folder + QStringLiteral("/買う物");
    if (!QDir().mkpath(data + QStringLiteral("/いろいろ")))
        return false;
    for (const QString &name : {QStringLiteral("/買う物の種類.txt"), QStringLiteral("/いろいろ.csv"),
                                QStringLiteral("/いろいろ/.bmp")}) {
        QFile file(data + name);
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

} // namespace

SheetMaker::SheetMaker(const QString &kind, int lower, int upper, toolkit::BaseFolder base) : m_kind(kind)
{
    {
        QTemporaryDir standIn;
        if (!standIn.isValid() || !makeStandInData(standIn.path()))
            throw SheetFailure::fromWindow(common::ioErrorMessage(5), standIn.path());
        toolkit::BaseFolder standInBase;
        try {
            standInBase = toolkit::BaseFolder::open(QFile::encodeName(standIn.path()).toStdString());
        } catch (const Failure &failure) {
            throw SheetFailure::fromWindow(failure.message(), standIn.path());
        }
        runOrFail([this, &standInBase] { m_window = std::make_unique<TFormPelvarin05>(standInBase); },
                  [](const Failure &failure) { return SheetFailure::fromWindow(failure.message(), QString()); });
    }
    m_window->setBaseFolder(std::move(base));
    TFormPelvarin05 &window = *m_window;
    window.ComboBoxKauMonoShurui->setKindText(kind);
    runOrFail([&window] { window.CSVFileSelect(&window); },
              [&window](const Failure &failure) { return catalogueFailure(failure, window); });
    if (noItems(window.StringGridKauMono))
        throw SheetFailure(byLocale(QStringLiteral("種類「%1」のカタログには品物がありません"),
                                    QStringLiteral("the catalogue of the kind %1 has no items"))
                               .arg(kind),
                           fileOf(common::cataloguePath(window.kind()), window.baseFolder()));
    {
        // Set as the program sets them, without the renewal a change runs.
        const QSignalBlocker blockMax(window.SpinEditKazuMax);
        const QSignalBlocker blockMin(window.SpinEditKazuMin);
        window.SpinEditKazuMax->setText(QString::number(upper));
        window.SpinEditKazuMin->setText(QString::number(lower));
    }
    // As the print hides them.
    window.PanelButtons->hide();
    window.GroupBoxStart->hide();
}

SheetMaker::~SheetMaker() { generation::setClockSource({}); }

QImage SheetMaker::sheet(std::uint32_t seed)
{
    TFormPelvarin05 &window = *m_window;
    // Generation reseeds from the clock: the clock reads the sheet's seed.
    generation::setClockSource([seed] { return seed; });
    runOrFail([&window] { window.Renew(&window); },
              [&window](const Failure &failure) {
                  return renewalFailure(failure, window.generationReport(), window.baseFolder());
              });
    const QWidget *sheetWidget = window.findChild<QWidget *>(QStringLiteral("Sheet"));
    QImage image = window.sheetImage();
    if (image.isNull() || !sheetWidget)
        throw SheetFailure::fromWindow(outOfMemory, QString());
    const QSize extent = sheetWidget->size();
    if (image.size() == extent)
        return image;
    // The image's top-left part over the extent, on the image's own pixels:
    // a copy would take and fill another image of that size for every sheet.
    auto *whole = new QImage(std::move(image));
    return QImage(
        whole->bits(), extent.width(), extent.height(), whole->bytesPerLine(), whole->format(),
        [](void *owner) { delete static_cast<QImage *>(owner); }, whole);
}

const generation::SheetReport &SheetMaker::report() const { return m_window->generationReport(); }

int SheetMaker::itemGap() { return ItemGap; }

void SheetMaker::writeAnswers(QImage &sheet, const std::array<RowKey, generation::ProblemRows> &key) const
{
    const TFormPelvarin05 &window = *m_window;
    const QWidget *sheetWidget = window.findChild<QWidget *>(QStringLiteral("Sheet"));
    const toolkit::SheetLabel *blanks[] = {window.LabelHarauOkane1, window.LabelHarauOkane2,
                                           window.LabelHarauOkane3, window.LabelHarauOkane4};
    QPainter painter(&sheet);
    painter.setPen(Qt::red);
    for (int p = 1; p <= generation::ProblemRows; ++p) {
        const std::optional<std::uint64_t> &total = key[std::size_t(p - 1)].total;
        const QString answer = (total ? QString::number(*total) : QStringLiteral("?")) + QStringLiteral("円");

        // Drawn as the blank draws its caption, on its baseline, ending where
        // the blank's "円" ends; the blank's own underline stays beneath.
        const toolkit::SheetLabel *blank = blanks[p - 1];
        QFont font = blank->font();
        font.setUnderline(false);
        const QPoint topLeft = blank->mapTo(sheetWidget, QPoint());
        const int right = topLeft.x() + blank->width();
        const int baseline = topLeft.y() + blank->baseline();
        toolkit::drawSheetText(painter, font, QPoint(right - toolkit::sheetTextWidth(font, answer), baseline),
                               answer);
    }
}

} // namespace sheets
