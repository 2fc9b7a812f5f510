#pragma once

#include <QFont>
#include <QPalette>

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

// The colours of the window's client area, whatever the desktop's colour
// scheme: those of a standard light desktop (Qt's Fusion style), black text on
// white fields and light button faces. Every role of every colour group is set,
// so that nothing of the application's palette comes through.
QPalette sheetPalette();

} // namespace toolkit
