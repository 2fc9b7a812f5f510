#include "BenchWindow.h"

#include "UnitPelvarin05.h"
#include "support/DialogAnswerer.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/CountField.h"

namespace bench {

// Must run before the QApplication exists, as the platform is read from the environment when the
// application starts.
void prepareBenchProcess()
{
    toolkit::prepareProcess();
    // An explicitly chosen platform is kept; only an unset one becomes offscreen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void endRunOnBox(QWidget *box)
{
    // qFatal aborts the process, so this never returns to the dialog.
    qFatal("a modal box came up during the run: %s", qPrintable(testing::describeDialog(box).text));
}

int itemCount(const TFormPelvarin05 &window)
{
    int count = 0;
    // findChildren searches every level below the window, so controls inside nested containers
    // count too.
    for (const QObject *object : window.findChildren<QObject *>()) {
        const QString name = object->objectName();
        if (name.startsWith(QStringLiteral("DynImage")) || name.startsWith(QStringLiteral("DynLabel")))
            ++count;
    }
    return count;
}

// The count covers all descendants and leaves out the window itself.
int ownedCount(const TFormPelvarin05 &window) { return int(window.findChildren<QObject *>().size()); }

void setCountRange(TFormPelvarin05 &window, int lower, int upper)
{
    // Upper first, so that the lower bound never passes it on the way.
    window.SpinEditKazuMax->setText(QString::number(5));
    // Raising the maximum to 5 first is what lets any lower bound from 1 to 5 be set without
    // passing the current maximum.
    window.SpinEditKazuMin->setText(QString::number(lower));
    window.SpinEditKazuMax->setText(QString::number(upper));
}

} // namespace bench
