// The start-up floors: the least Qt Widgets program, one label shown, with the
// same steps noted and ending at its first paint (see FirstPaint.h); run by
// bench_startup. With the argument "--japanese" the label shows a Japanese
// caption in the window's font (the sheet font at the window's 12 pixels,
// its family chosen as the program chooses it) and is as large as the window's client area (1036 x 767 at 96 dots per
// inch), the floor of the window's memory: the fonts and text shaping every
// Japanese window needs, and the raster that holds what a window of that
// size shows.

#include "FirstPaint.h"
#include "toolkit/SheetFont.h"

#include <QApplication>
#include <QLabel>

#include <cstring>

int main(int argc, char *argv[])
{
    bench::stamp("main");
    const bool japanese = argc > 1 && std::strcmp(argv[1], "--japanese") == 0;
    QApplication application(argc, argv);
    bench::stamp("application");
    bench::stamp("prepared");
    QLabel label(QStringLiteral("Pelvarin05"));
    if (japanese) {
        label.setFont(toolkit::sheetFont(12));
        label.setText(QStringLiteral("何円払えばいいでしょう。"));
        label.resize(1036, 767);
    }
    bench::stamp("window");
    bench::quitAtFirstPaint(label);
    label.show();
    return application.exec();
}
