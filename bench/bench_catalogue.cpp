// Catalogue load: CSVFileSelect on the real window with synthetic code page
// 932 catalogues of 1, 8 and 64 MB (names of double-byte characters, some of
// them with a 0x5C trail byte, some quoted fields with commas and doubled
// quotes, some third fields and leading blanks). Each load goes into an empty
// table, as the first load of a kind does.
// Floor: reading the same file in 64 KiB chunks and counting its carriage
// returns with memchr, interleaved with the loads.
// Also, without a goal: the 64 MB catalogue loaded again over the table of
// its first load, as a change of kind loads over the rows of the kind before.
// Goals: at most 4 times the floor at 64 MB; the load's 64 MB / 1 MB time
// at most 1.1 times the floor's own 64 MB / 1 MB time; peak memory of the
// load at most 2 times the file's size above the idle program (measured in a
// fresh process: bench_catalogue --peak FOLDER KIND).
// The export of a wide line: a catalogue of one line of 20,000 and one of
// 40,000 one-byte fields (40 and 80 KB) loaded into the window, then the
// export's own work on its table, as CSVFileSave does it (ColCount, first
// asked after the load, and the line of each row; the save dialog and the
// file apart, the same for both). Goal: the 40,000-field export at most 2.5
// times the 20,000-field one, as a time in proportion to the line allows.

#include "BenchSupport.h"
#include "BenchWindow.h"

#include "support/DialogAnswerer.h"
#include "support/TestText.h"

#include "UnitPelvarin05.h"
#include "output/CatalogueExport.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/KindSelector.h"

#include <QApplication>
#include <QDir>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct Catalogue {
    int megabytes;
    int repetitions;
    QString kind;
    std::size_t bytes = 0;
    int lines = 0;
};

// The double-byte characters names are made of, as code page 932 pairs;
// ソ 表 能 予 申 十 have 0x5C as their second byte.
std::vector<std::string> doubleByteCharacters()
{
    const QString characters = QStringLiteral(
        "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん"
        "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン"
        "ー表能予申十品物円箱袋大小赤青白黒");
    std::vector<std::string> pairs;
    for (const QChar c : characters) {
        const QByteArray bytes = testing::sjBytes(QString(c));
        if (bytes.size() != 2)
            qFatal("not a double-byte character");
        pairs.emplace_back(bytes.constData(), 2);
    }
    return pairs;
}

// Writes a catalogue of at least the size in whole lines; gives its size and
// line count.
void writeCatalogue(Catalogue &catalogue)
{
    static const std::vector<std::string> characters = doubleByteCharacters();
    std::mt19937 random(20240 + catalogue.megabytes);
    auto name = [&] {
        std::string text;
        const int length = 2 + int(random() % 9);
        for (int i = 0; i < length; ++i)
            text += characters[random() % characters.size()];
        return text;
    };
    auto price = [&] { return std::to_string(1 + random() % 99999); };

    const QString path = QStringLiteral("買う物/%1.csv").arg(catalogue.kind);
    QDir().mkpath(QStringLiteral("買う物"));
    std::ofstream file(QFile::encodeName(path).constData(), std::ios::binary);
    const std::size_t target = std::size_t(catalogue.megabytes) << 20;
    std::string chunk;
    while (catalogue.bytes < target) {
        std::string line;
        switch (random() % 16) {
        case 0:
        case 1: line = '"' + name() + ',' + name() + "\"," + price(); break;
        case 2: line = '"' + name() + "\"\"" + name() + "\"\"\"," + price(); break;
        case 3: line = name() + ',' + price() + ',' + name(); break;
        case 4: line = "  " + name() + " , " + price(); break;
        default: line = name() + ',' + price(); break;
        }
        line += "\r\n";
        catalogue.bytes += line.size();
        ++catalogue.lines;
        chunk += line;
        if (chunk.size() > (1 << 20)) {
            file << chunk;
            chunk.clear();
        }
    }
    file << chunk;
    if (!file.flush())
        qFatal("cannot write the catalogue");
}

// The floor: the file read front to back in 64 KiB chunks, its carriage
// returns counted.
int countCarriageReturns(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        qFatal("cannot open %s", qPrintable(path));
    static char buffer[64 * 1024];
    int count = 0;
    ssize_t length;
    while ((length = ::read(descriptor, buffer, sizeof buffer)) > 0) {
        const char *at = buffer;
        const char *end = buffer + length;
        while ((at = static_cast<const char *>(std::memchr(at, '\r', std::size_t(end - at))))) {
            ++count;
            ++at;
        }
    }
    ::close(descriptor);
    return count;
}

void loadKind(TFormPelvarin05 &window, const QString &kind)
{
    window.ComboBoxKauMonoShurui->setKindText(kind);
    window.CSVFileSelect(nullptr);
}

// What the table holds before each timed load.
enum class Table {
    // Nothing: the table goes, and its memory back to the system.
    Empty,
    // The rows of the same file, so that each line overwrites a stored row.
    OfTheSameFile,
};

// Takes the shown window, a catalogue and what the table holds before each
// load; loads the catalogue that many times, alternating with the floor, and
// gives the medians of the loads and of the floor in milliseconds.
std::pair<double, double> timeLoads(TFormPelvarin05 &window, const Catalogue &catalogue, Table before)
{
    const QString path = QStringLiteral("買う物/%1.csv").arg(catalogue.kind);
    std::vector<double> loads;
    std::vector<double> floor;
    for (int i = 0; i < catalogue.repetitions; ++i) {
        window.StringGridKauMono = catalogue::CatalogueTable();
        ::malloc_trim(0);
        if (before == Table::OfTheSameFile)
            loadKind(window, catalogue.kind);
        else
            window.ComboBoxKauMonoShurui->setKindText(catalogue.kind);
        const auto load = [&] { window.CSVFileSelect(nullptr); };
        const auto count = [&] { countCarriageReturns(path); };
        bench::alternate(
            i, [&] { loads.push_back(bench::millisecondsOf(load)); },
            [&] { floor.push_back(bench::millisecondsOf(count)); });
        if (window.StringGridKauMono.RowCount() != catalogue.lines)
            qFatal("the load gave %d rows for %d lines", window.StringGridKauMono.RowCount(), catalogue.lines);
    }
    return {bench::median(loads), bench::median(floor)};
}

// Writes the kind's catalogue: one line of the given number of one-byte
// fields.
void writeWideLine(const QString &kind, int fields)
{
    QByteArray line;
    for (int k = 0; k < fields; ++k) {
        if (k > 0)
            line += ',';
        line += "0123456789abcdefghijklmnopqrstuvwxyz"[k % 36];
    }
    testing::writeFile(QStringLiteral("買う物/%1.csv").arg(kind), line + "\r\n");
}

// The export's own work on the window's table: the bytes of its lines.
std::size_t exportBytes(TFormPelvarin05 &window)
{
    catalogue::CatalogueTable &table = window.StringGridKauMono;
    const int rows = table.RowCount();
    const int cols = table.ColCount();
    std::size_t bytes = 0;
    for (int row = 0; row < rows; ++row)
        bytes += output::exportLine(table, row, cols).size();
    return bytes;
}

// Takes the shown window; exports the line of 20,000 and the line of 40,000
// fields, each loaded afresh before its export, alternately; gives the
// medians of the two exports in milliseconds.
std::pair<double, double> timeWideExports(TFormPelvarin05 &window)
{
    constexpr int Rounds = 61;
    const QString narrow = QStringLiteral("ワイド20000");
    const QString wide = QStringLiteral("ワイド40000");
    writeWideLine(narrow, 20000);
    writeWideLine(wide, 40000);
    std::vector<double> narrowTimes;
    std::vector<double> wideTimes;
    const auto timeExport = [&](const QString &kind, int fields, std::vector<double> &times) {
        loadKind(window, kind);
        std::size_t bytes = 0;
        times.push_back(bench::millisecondsOf([&] { bytes = exportBytes(window); }));
        if (bytes != std::size_t(2 * fields + 1))
            qFatal("the export of %d fields gave %zu bytes", fields, bytes);
    };
    for (int i = 0; i < Rounds; ++i)
        bench::alternate(
            i, [&] { timeExport(wide, 40000, wideTimes); }, [&] { timeExport(narrow, 20000, narrowTimes); });
    window.StringGridKauMono = catalogue::CatalogueTable();
    return {bench::median(narrowTimes), bench::median(wideTimes)};
}

// The fresh process of --peak: the window at rest, then one load. Prints the
// resident set at rest and the peak of the load, in bytes.
int measurePeak(const QString &folder, const QString &kind)
{
    if (!QDir::setCurrent(folder))
        qFatal("no folder %s", qPrintable(folder));
    testing::DialogAnswerer guard;
    guard.setFallback(bench::endRunOnBox);
    TFormPelvarin05 window;
    bench::settle();
    const std::size_t idle = bench::residentBytes();
    if (!bench::resetPeakResident())
        std::fprintf(stderr, "bench_catalogue: the peak cannot be reset; it includes the start\n");
    loadKind(window, kind);
    const std::size_t peak = bench::peakResidentBytes();
    std::printf("%zu %zu %d\n", idle, peak, window.StringGridKauMono.RowCount());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::prepareBenchProcess();
    QApplication application(argc, argv);
    toolkit::prepareApplication(application);
    const QStringList arguments = QApplication::arguments();
    try {
        if (arguments.size() == 4 && arguments.at(1) == QStringLiteral("--peak"))
            return measurePeak(arguments.at(2), arguments.at(3));

        const testing::TempCwd folder;
        testing::copySampleData();
        std::vector<Catalogue> catalogues{{1, 31, QStringLiteral("カタログ1")},
                                          {8, 11, QStringLiteral("カタログ8")},
                                          {64, 7, QStringLiteral("カタログ64")}};
        for (Catalogue &catalogue : catalogues)
            writeCatalogue(catalogue);

        bench::Report report;
        std::vector<double> loadMedians;
        std::vector<double> floorMedians;
        {
            testing::DialogAnswerer guard;
            guard.setFallback(bench::endRunOnBox);
            TFormPelvarin05 window;
            bench::settle();
            for (const Catalogue &catalogue : catalogues) {
                const QString path = QStringLiteral("買う物/%1.csv").arg(catalogue.kind);
                if (countCarriageReturns(path) != catalogue.lines)
                    qFatal("the floor miscounted the lines");
                const auto [load, floor] = timeLoads(window, catalogue, Table::Empty);
                loadMedians.push_back(load);
                floorMedians.push_back(floor);
                report.add(bench::ratioFigure("catalogue " + std::to_string(catalogue.megabytes) + " MB",
                                              load, floor, catalogue.megabytes == 64 ? 4 : 0));
            }
            const auto [over, floor] = timeLoads(window, catalogues.back(), Table::OfTheSameFile);
            report.add(bench::ratioFigure("catalogue 64 MB over its own table", over, floor, 0));
            window.StringGridKauMono = catalogue::CatalogueTable();

            const auto [narrow, wide] = timeWideExports(window);
            bench::Figure narrowFigure;
            narrowFigure.path = "export, a line of 20,000 fields";
            narrowFigure.value = bench::ms(narrow);
            narrowFigure.floor = narrowFigure.ratio = narrowFigure.goal = "-";
            report.add(narrowFigure);
            report.add(bench::ratioFigure("export, 40,000 / 20,000 fields", wide, narrow, 2.5));
        }
        const double floorGrowth = floorMedians.back() / floorMedians.front();
        report.add(bench::ratioFigure("catalogue floor 64 MB / 1 MB time", floorMedians.back(),
                                      floorMedians.front(), 0));
        bench::Figure growth = bench::ratioFigure("catalogue 64 MB / 1 MB time", loadMedians.back(),
                                                  loadMedians.front(), 1.1 * floorGrowth);
        growth.goal = "<= " + bench::times(1.1 * floorGrowth);
        report.add(growth);

        for (const Catalogue &catalogue : catalogues) {
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(QApplication::applicationFilePath(),
                          {QStringLiteral("--peak"), folder.path(), catalogue.kind});
            if (!process.waitForFinished(300000) || process.exitCode() != 0)
                qFatal("the peak measurement failed");
            const QList<QByteArray> values = process.readAllStandardOutput().trimmed().split(' ');
            if (values.size() != 3 || values.at(2).toInt() != catalogue.lines)
                qFatal("the peak measurement gave no figures");
            const double above = values.at(1).toDouble() - values.at(0).toDouble();
            bench::Figure figure;
            figure.path = "catalogue " + std::to_string(catalogue.megabytes) + " MB peak above idle";
            figure.value = bench::mib(above);
            figure.floor = bench::mib(double(catalogue.bytes));
            figure.ratio = bench::times(above / double(catalogue.bytes));
            figure.goal = catalogue.megabytes == 64 ? "<= 2" : "-";
            figure.met = above <= 2.0 * double(catalogue.bytes);
            report.add(figure);
        }
        return report.exitStatus();
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "bench_catalogue: %s\n", failure.what());
        return 2;
    }
}
