#pragma once

#include <QFont>

class QApplication;

namespace toolkit {

// The family every font of the sheet asks for; where it is not installed a
// Japanese Gothic font of the same character heights takes its place.
inline constexpr char16_t SheetFontFamily[] = u"ＭＳ ゴシック";

// Prepares the process before the application object exists: Qt's own
// high-density scaling is switched off, since the window scales its layout
// itself from the screen's density.
void prepareProcess();

// Prepares the application object: font substitution for the sheet font, hints
// after 0.5 s for 2.5 s, Qt's own texts in Japanese, the application title.
void prepareApplication(QApplication &application);

// The sheet font at a character height in pixels.
QFont sheetFont(int pixelHeight);

} // namespace toolkit
