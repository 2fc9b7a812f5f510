#include "toolkit/PrintServiceAccess.h"

#include <cups/cups.h>

namespace toolkit {

ServiceStatus lastServiceStatus()
{
    ServiceStatus status;
    status.code = int(cupsLastError());
    if (const char *text = cupsLastErrorString())
        status.text = QString::fromUtf8(text);
    return status;
}

} // namespace toolkit
