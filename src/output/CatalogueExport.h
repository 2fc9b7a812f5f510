#pragma once

#include "catalogue/CatalogueTable.h"

#include <string>

namespace output {

// Takes the catalogue table and a row index in 0..RowCount-1. Gives that row's
// line of the export file: the cells 0..ColCount-1 joined by row joining,
// followed by a carriage return and a line feed, as code page 932 bytes.
// Raises nothing beyond what reading the table's cells raises.
std::string exportLine(const catalogue::CatalogueTable &table, int row);

} // namespace output
