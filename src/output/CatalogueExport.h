#pragma once

#include "catalogue/CatalogueTable.h"

#include <string>

namespace output {

// Takes the catalogue table, a row index in 0..RowCount-1 and the table's
// ColCount. Gives that row's line of the export file: the cells 0..cols-1
// joined by row joining, followed by a carriage return and a line feed, as
// code page 932 bytes. Reads the row once, in time in proportion to the
// row's text and cols. Raises only std::bad_alloc.
std::string exportLine(const catalogue::CatalogueTable &table, int row, int cols);

} // namespace output
