#pragma once

// What the program reads from and gives to the print service (CUPS) past
// Qt's public interface, and where each value comes from.

#include <QPrintEngine>
#include <QString>

namespace toolkit {

// The key of Qt's print engine property holding the printer's own options
// (the print service's job options, as a list of name and value, name and
// value, ...), chosen in the set-up dialog and sent with every job. Qt's own
// name for it is PPK_CupsOptions, defined as 0xfe00 in its private header
// qprint_p.h.
constexpr auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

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

// The print service's answer to this thread's last request. Qt keeps it to
// itself, so it is read with cupsLastError and cupsLastErrorString from the
// service's client library libcups.so.2, which Qt's print support has loaded;
// code 0 and no text where the library or the functions are absent.
// Raises only std::bad_alloc.
ServiceStatus lastServiceStatus();

} // namespace toolkit
