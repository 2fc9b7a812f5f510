// The program: creates the application and the one window and runs the
// message loop until the window is closed. It defines no command line of its
// own; Qt's standard options are Qt's.

#include "ApplicationIcon.h"
#include "UnitPelvarin05.h"
#include "toolkit/ApplicationSetup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    toolkit::prepareProcess();
    QApplication application(argc, argv);
    toolkit::prepareApplication(application);
    // The icon of the boxes that may come up before the window; the desktop
    // entry's name ties the window to its menu entry and icon (on Wayland the
    // compositor takes the icon from there).
    QApplication::setWindowIcon(applicationStartIcon());
    QApplication::setDesktopFileName(QString::fromUtf16(DesktopEntryId));

    TFormPelvarin05 window;
    window.show();
    return application.exec();
}
