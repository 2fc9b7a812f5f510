#pragma once

#include "toolkit/SheetFont.h"

#include <QPalette>

class QApplication;

namespace toolkit {

// Prepares the process before the application object exists: Qt's own
// high-density scaling is switched off, since the window scales its layout
// itself from the screen's density.
void prepareProcess();

// Prepares the application object: hints after 0.5 s for 2.5 s, Qt's own
// texts in Japanese, the application title.
void prepareApplication(QApplication &application);

// The colours of the window's client area, whatever the desktop's colour
// scheme: those of a standard light desktop (Qt's Fusion style), black text on
// white fields and light button faces. Every role of every colour group is set,
// so that nothing of the application's palette comes through.
QPalette sheetPalette();

} // namespace toolkit
