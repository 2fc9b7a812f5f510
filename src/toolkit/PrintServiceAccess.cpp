#include "toolkit/PrintServiceAccess.h"

#include <QLibrary>

namespace toolkit {

ServiceStatus lastServiceStatus()
{
    using LastError = int (*)();
    using LastErrorString = const char *(*)();
    static QLibrary library(QStringLiteral("cups"), 2);
    static const auto lastError = reinterpret_cast<LastError>(library.resolve("cupsLastError"));
    static const auto lastErrorString = reinterpret_cast<LastErrorString>(library.resolve("cupsLastErrorString"));
    ServiceStatus status;
    if (lastError)
        status.code = lastError();
    if (lastErrorString) {
        if (const char *text = lastErrorString())
            status.text = QString::fromUtf8(text);
    }
    return status;
}

} // namespace toolkit
