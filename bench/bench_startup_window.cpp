// The program's entry as src/Pelvarin05.cpp has it, with the steps of its
// start noted and ending at the window's first paint (see FirstPaint.h); run
// by bench_startup.

#include "ApplicationIcon.h"
#include "FirstPaint.h"
#include "UnitPelvarin05.h"
#include "toolkit/ApplicationSetup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    bench::stamp("main");
    toolkit::prepareProcess();
    QApplication application(argc, argv);
    bench::stamp("application");
    toolkit::prepareApplication(application);
    QApplication::setWindowIcon(applicationStartIcon());
    QApplication::setDesktopFileName(QString::fromUtf16(DesktopEntryId));
    bench::stamp("prepared");

    TFormPelvarin05 window;
    bench::stamp("window");
    bench::quitAtFirstPaint(window);
    window.show();
    return application.exec();
}
