#pragma once

#include "common/ByteSource.h"
#include "catalogue/CatalogueTable.h"

#include <string>
#include <vector>

namespace catalogue {

// Reads the lines of a catalogue file into the table, row i from 0 on, and
// leaves the table's counts and the cells it does not write as they were
// before each line. The data ends at the end of the source or at its first
// byte 0x1A. Before each line every byte 0x00..0x20 is passed over; a line
// runs up to a carriage return, which, with one line feed right after it,
// ends the line. Each line is split into the field list (splitLine), ColCount
// grows to the number of fields, RowCount becomes i + 1, and field k is
// written into cell (k, i).
// Takes the open source, the table (its counts already reset by the caller)
// and the field list, whose entries afterwards are unspecified (their texts
// are moved into the table). Reads the source once, in chunks; a line may
// be of any length.
// Raises what the source raises (EInOutError): the line being read is then
// not stored, the rows before it stay with the counts they set.
void loadCatalogueLines(common::ByteSource &source, CatalogueTable &table, std::vector<std::string> &fields);

} // namespace catalogue
