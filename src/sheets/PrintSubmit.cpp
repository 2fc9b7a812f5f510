#include "sheets/PrintSubmit.h"

#include "common/Failure.h"
#include "common/Messages.h"
#include "toolkit/Cp932.h"
#include "toolkit/PrintServiceAccess.h"

#include <QFile>
#include <QLibrary>

namespace sheets {

void submitPrintJob(const QString &queue, const QString &pdfFile, const QString &title)
{
    // The service's client library, as Qt's print support loads it.
    using PrintFile = int (*)(const char *name, const char *filename, const char *title, int numOptions,
                              void *options);
    static QLibrary library(QStringLiteral("cups"), 2);
    const auto printFile = reinterpret_cast<PrintFile>(library.resolve("cupsPrintFile"));

    std::string message = common::messages::JobRefused;
    if (!printFile)
        throw EPrinter(message + "\n" + toolkit::toCp932(library.errorString()));
    const int job = printFile(queue.toUtf8().constData(), QFile::encodeName(pdfFile).constData(),
                              title.toUtf8().constData(), 0, nullptr);
    if (job <= 0) {
        const toolkit::ServiceStatus status = toolkit::lastServiceStatus();
        if (!status.text.isEmpty())
            message += "\n" + toolkit::toCp932(status.text);
        throw EPrinter(message);
    }
}

} // namespace sheets
