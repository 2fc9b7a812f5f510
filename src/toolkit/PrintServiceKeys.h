#pragma once

// Keys of Qt's print engine for the print service (CUPS) that Qt's public
// interface does not name.

#include <QPrintEngine>

namespace toolkit {

// The printer's own options (the print service's job options, as a list of
// name and value, name and value, ...), chosen in the set-up dialog and sent
// with every job. Qt's own name for it is PPK_CupsOptions, defined as 0xfe00
// in its private header qprint_p.h.
constexpr auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace toolkit
