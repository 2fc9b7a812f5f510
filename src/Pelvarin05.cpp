// The program: creates the application and the one window and runs the
// message loop until the window is closed.

#include "UnitPelvarin05.h"
#include "toolkit/ApplicationSetup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    toolkit::prepareProcess();
    QApplication application(argc, argv);
    toolkit::prepareApplication(application);

    TFormPelvarin05 window;
    window.show();
    return application.exec();
}
