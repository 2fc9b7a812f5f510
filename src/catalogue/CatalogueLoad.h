#pragma once

#include "common/ByteSource.h"
#include "catalogue/CatalogueTable.h"

namespace catalogue {

// Reads the lines of a catalogue file into the table, row i from 0 on, and
// leaves the table's counts and the cells it does not write as they were
// before each line. The data ends at the end of the source or at its first
// byte 0x1A. Before each line every byte 0x00..0x20 is passed over; a line
// runs up to a carriage return, which, with one line feed right after it,
// ends the line. Each line is split into fields (splitLine), ColCount grows
// to the number of fields, RowCount becomes i + 1, and field k is written
// into cell (k, i).
// Takes the open source and the table (its counts already reset by the
// caller). Reads the source once, front to back, into one block of the size
// the source tells (growing it when the source tells none or too little),
// which the table then keeps, and finds the lines as their bytes arrive; a
// line may be of any length. A line with doubled quotes is split at once
// (its fields are rewritten within the block); any other is kept whole and
// split when its cells are read.
// Raises what the source raises (EInOutError): the rows of the lines whose
// end was read before the failure (a carriage return with the byte after
// it, or the end of the data) are stored, with the counts they set; the
// line being read is not. When memory runs out (std::bad_alloc) the table
// is left as it was or, once the load has begun to write it, with every cell
// empty and the counts at 1 and 2.
void loadCatalogueLines(common::ByteSource &source, CatalogueTable &table);

} // namespace catalogue
