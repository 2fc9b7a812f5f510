// Memory over time: 10,000 renewals of the real window, offscreen, with the
// count range 1 to 5 so that the number of items changes from sheet to sheet,
// each renewal followed by the events it leaves (its repaint).
// Figures: the resident set after 10,000 renewals against the one after the
// first 100 (goal: at most 1 MB more); the objects the window owns against
// its fixed controls plus the current items, after the last renewal and after
// clearing the sheet (goal: equal).

#include "BenchSupport.h"
#include "BenchWindow.h"

#include "support/DialogAnswerer.h"
#include "support/TestText.h"

#include "UnitPelvarin05.h"
#include "toolkit/ApplicationSetup.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <string>

namespace {
constexpr int Renewals = 10000;
constexpr int Early = 100;
constexpr double GoalBytes = 1.0 * 1024 * 1024;

bench::Figure ownedFigure(const std::string &path, int owned, int fixed, int items)
{
    bench::Figure figure;
    figure.path = path;
    figure.value = std::to_string(owned);
    figure.floor = std::to_string(fixed) + "+" + std::to_string(items);
    figure.met = owned == fixed + items;
    figure.ratio = figure.met ? "=" : "!=";
    figure.goal = "equal";
    return figure;
}
} // namespace

int main(int argc, char *argv[])
{
    bench::prepareBenchProcess();
    QApplication application(argc, argv);
    toolkit::prepareApplication(application);
    const testing::TempCwd folder;
    bench::writePictureKind(QStringLiteral("いろいろ"), 20, 100, 100);
    testing::DialogAnswerer guard;
    guard.setFallback(bench::endRunOnBox);
    bench::Report report;

    try {
        TFormPelvarin05 window;
        if (!bench::showAndWait(window))
            qFatal("the window was not exposed");
        bench::setCountRange(window, 1, 5);
        window.ComponentDelete(nullptr);
        bench::settle();
        // With the sheet cleared the window owns its fixed controls only.
        const int fixed = bench::ownedCount(window);
        const qsizetype fixedWidgets = QApplication::allWidgets().size();
        if (bench::itemCount(window) != 0)
            qFatal("ComponentDelete left items");

        std::size_t early = 0;
        for (int i = 1; i <= Renewals; ++i) {
            window.Renew(nullptr);
            QApplication::processEvents();
            if (i == Early) {
                bench::settle();
                early = bench::residentBytes();
            }
        }
        bench::settle();
        const std::size_t late = bench::residentBytes();
        const int items = bench::itemCount(window);
        const int owned = bench::ownedCount(window);
        // No window or control outside the window is left behind either.
        const qsizetype strayWidgets = QApplication::allWidgets().size() - fixedWidgets - items;

        bench::Figure resident;
        resident.path = "memory: resident after 100 -> 10000";
        resident.value = bench::mib(double(late));
        resident.floor = bench::mib(double(early));
        const double growth = double(late) - double(early);
        resident.ratio = bench::mib(growth);
        if (growth >= 0)
            resident.ratio.insert(0, 1, '+');
        resident.goal = "<= +1 MB";
        resident.met = early > 0 && growth <= GoalBytes;
        report.add(resident);

        bench::Figure sheet = ownedFigure("memory: owned after 10000 renewals", owned, fixed, items);
        sheet.met = sheet.met && strayWidgets == 0 && items >= 8 && items <= 40;
        report.add(sheet);

        window.ComponentDelete(nullptr);
        bench::settle();
        report.add(ownedFigure("memory: owned after clearing", bench::ownedCount(window), fixed, 0));
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "bench_memory: %s\n", failure.what());
        return 2;
    }
    return report.exitStatus();
}
