#pragma once

// What the program reads from the print service (CUPS) that Qt keeps to
// itself: the service's answer to the last request, from the service's
// client library libcups as Qt's print support loaded it.

#include <QString>

namespace toolkit {

// Status codes of the print service, those of IPP (RFC 8011): errors start
// at client-error-bad-request.
constexpr int StatusErrorFirst = 0x0400;
constexpr int StatusNotFound = 0x0406;
constexpr int StatusServiceUnavailable = 0x0502;

// The print service's answer to a request: its status code and text.
struct ServiceStatus {
    int code = 0;
    QString text;
};

// The print service's answer to this thread's last request, Qt's own
// requests included (Qt's print support uses the same libcups), as
// cupsLastError and cupsLastErrorString give it; no text where the service
// gives none. Raises only std::bad_alloc.
ServiceStatus lastServiceStatus();

} // namespace toolkit
