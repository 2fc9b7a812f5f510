#pragma once

// What a generation drew, told by the generation itself: every item it
// placed, row by row in the order drawn, with the rectangles it gave them,
// and where it stopped short, at which item and why.

#include "generation/Placement.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace generation {

// One item as placed: its picture with its price label. Rectangles are in
// the sheet's coordinates, from the sheet's top-left corner.
struct DrawnItem {
    // The item's name, the catalogue row's cell at column 0 (code page 932).
    std::string name;
    // The price text as the catalogue holds it, the row's cell at column 1
    // (code page 932), without the "円" the label adds.
    std::string price;
    // The picture's path as the generation built it (code page 932), which
    // its failure messages show.
    std::string picturePath;
    // The picture file opened for it, as the host names it (UTF-8): relative
    // to the current directory, or within the folder named as the data
    // folder's base.
    std::string pictureFile;
    Bounds picture;
    Bounds label;
    // Whether the picture, and the label, lie wholly inside the row's item
    // box; what lies outside the box is cut off.
    bool pictureInside = false;
    bool labelInside = false;

    // Whether nothing of the item is cut off.
    bool inside() const { return pictureInside && labelInside; }
};

// One problem row.
struct DrawnRow {
    // The row's item box in the sheet's coordinates.
    Bounds box;
    // The number of items drawn for the row.
    int count = 0;
    // The items placed, in the order drawn; fewer than count when the
    // generation stopped in or before this row. An item counts once its
    // label is placed: a picture whose label's name was taken stays on the
    // sheet but is not here.
    std::vector<DrawnItem> items;
};

// How a generation ended.
enum class GenerationEnd {
    Complete,      // every row holds all its items
    NameInUse,     // an item's name was taken: ended at once, without a message
    PictureFailed, // a picture could not be loaded: failure names the item
    Interrupted,   // any other failure (no memory) or not run yet
};

// The item whose picture could not be loaded.
struct ItemFailure {
    int row = 0;  // the problem row, 1 to 4
    int item = 0; // the item's number within its row, from 1
    std::string name;
    std::string price;
    std::string picturePath;
    // The picture file it tried to open (as DrawnItem::pictureFile), empty
    // when the path would leave the data folder and no file was opened.
    std::string pictureFile;
};

struct SheetReport {
    std::array<DrawnRow, ProblemRows> rows;
    GenerationEnd end = GenerationEnd::Interrupted;
    // Set only when end is PictureFailed.
    std::optional<ItemFailure> failure;
};

} // namespace generation
