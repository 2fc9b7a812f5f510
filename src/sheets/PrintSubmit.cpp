#include "sheets/PrintSubmit.h"

#include "common/Failure.h"
#include "toolkit/Cp932.h"

#include <QFile>
#include <QLibrary>

namespace sheets {

void submitPrintJob(const QString &queue, const QString &pdfFile, const QString &title)
{
    // The service's client library, as Qt's print support loads it.
    using PrintFile = int (*)(const char *name, const char *filename, const char *title, int numOptions,
                              void *options);
    using LastErrorString = const char *(*)();
    static QLibrary library(QStringLiteral("cups"), 2);
    const auto printFile = reinterpret_cast<PrintFile>(library.resolve("cupsPrintFile"));
    const auto lastErrorString = reinterpret_cast<LastErrorString>(library.resolve("cupsLastErrorString"));

    std::string message = "\x88\xf3\x8d\xfc\x83\x57\x83\x87\x83\x75\x82\xcd\x8e\xf3\x82\xaf\x95\x74\x82\xaf"
                          "\x82\xe7\x82\xea\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd";  // "印刷ジョブは受け付けられませんでした"
    if (!printFile)
        throw EPrinter(message + "\n" + toolkit::toCp932(library.errorString()));
    const int job = printFile(queue.toUtf8().constData(), QFile::encodeName(pdfFile).constData(),
                              title.toUtf8().constData(), 0, nullptr);
    if (job <= 0) {
        if (lastErrorString) {
            if (const char *text = lastErrorString())
                message += "\n" + toolkit::toCp932(QString::fromUtf8(text));
        }
        throw EPrinter(message);
    }
}

} // namespace sheets
