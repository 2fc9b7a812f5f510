// The start-up floors: the least Qt Widgets program, one label shown, with the
// same steps noted and ending at its first paint (see FirstPaint.h); run by
// bench_startup. With the argument "--japanese" the label shows
// "何円払えばいいでしょう。" in the window's font (the sheet font at the
// window's 12 pixels, found through the public font database as the program
// finds it) and is as large as the window's client area: 1036 x 767, the
// window's outer size, or the size given after the argument as
// "<width>x<height>" (bench_startup gives the client size the window had at
// its own first paint, inside the window manager's frame). That is the floor
// every window of this size with Japanese text pays: the fonts and text
// shaping, and the raster that holds what the window shows.

#include "FirstPaint.h"
#include "toolkit/SheetFont.h"

#include <QApplication>
#include <QLabel>
#include <QSize>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    bench::stamp("main");
    const bool japanese = argc > 1 && std::strcmp(argv[1], "--japanese") == 0;
    QSize clientSize(1036, 767);
    if (japanese && argc > 2) {
        int width = 0;
        int height = 0;
        if (std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
            std::fprintf(stderr, "bench_startup_label: no size in \"%s\" (<width>x<height>)\n", argv[2]);
            return 2;
        }
        clientSize = QSize(width, height);
    }
    QApplication application(argc, argv);
    bench::stamp("application");
    bench::stamp("prepared");
    QLabel label(QStringLiteral("Pelvarin05"));
    if (japanese) {
        label.setFont(toolkit::sheetFont(12));
        label.setText(QStringLiteral("何円払えばいいでしょう。"));
        label.resize(clientSize);
    }
    bench::stamp("window");
    bench::quitAtFirstPaint(label);
    label.show();
    return application.exec();
}
