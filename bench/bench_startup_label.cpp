// The start-up floor: the least Qt Widgets program, one label shown, with the
// same steps noted and ending at its first paint (see FirstPaint.h); run by
// bench_startup.

#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    bench::stamp("main");
    QApplication application(argc, argv);
    bench::stamp("application");
    bench::stamp("prepared");
    QLabel label(QStringLiteral("Pelvarin05"));
    bench::stamp("window");
    bench::quitAtFirstPaint(label);
    label.show();
    return application.exec();
}
