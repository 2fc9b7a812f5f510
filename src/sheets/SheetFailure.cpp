/*
 * Builds a SheetFailure from a window message in code page 932, adding its closing period before
 * converting it.
 */
#include "sheets/SheetFailure.h"

#include "toolkit/Cp932.h"
#include "toolkit/Dialogs.h"

namespace sheets {

SheetFailure SheetFailure::fromWindow(const std::string &cp932Message, QString file)
{
    return SheetFailure(toolkit::fromCp932(toolkit::withClosingPeriod(cp932Message)), std::move(file));
}

} // namespace sheets
