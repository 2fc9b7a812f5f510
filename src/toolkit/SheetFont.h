#pragma once

// The face every font of the sheet is built from: the window's, the price
// labels', and those of the class-set pages and their answer keys.

#include <QFont>
#include <QString>

namespace toolkit {

// The family the layout names; where it is not installed a Japanese Gothic
// family of the same character widths takes its place (sheetTypeface).
inline constexpr char16_t SheetFontFamily[] = u"ＭＳ ゴシック";

// The face chosen for this process.
struct SheetTypeface {
    // The installed family every sheet font names.
    QString family;
    // True when each character is drawn in a cell of its own (see
    // SheetText.h): the family's own advances do not give the layout's
    // widths of half the pixel size for a character of one code page 932
    // byte and the pixel size for one of two bytes.
    bool cells = false;
    // False when no installed family has the glyphs of Japanese text: the
    // sheet's texts show as empty boxes.
    bool japanese = true;
};

// The face, chosen on the first call (the application object must exist) and
// kept for the process. The first installed of "ＭＳ ゴシック", IPAGothic,
// Noto Sans Mono CJK JP, TakaoGothic and VL Gothic whose own glyphs have the
// layout's widths, measured at 24 pixels (Noto Sans Mono CJK JP does not call
// itself fixed-pitch); failing those, another family with Japanese glyphs,
// drawn in cells, families named for Japan ("JP") first; failing that, the
// first fixed-pitch family, drawn in cells, with japanese false. Families are
// looked up by any of their names, so the choice is the same in every locale.
const SheetTypeface &sheetTypeface();

// The sheet font at a character height in pixels: the chosen family, regular.
QFont sheetFont(int pixelHeight);

} // namespace toolkit
