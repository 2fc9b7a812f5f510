#pragma once

#include <QString>

#include <string>

namespace toolkit {

// The text the failure report shows for a message of code page 932 bytes:
// "." is appended when the message is not empty and its last character sorts
// after "." in byte order.
std::string withClosingPeriod(std::string cp932Message);

// The text a dialog shows for a message: the message itself, or, when it is
// longer than longestShownText characters, its first longestShownText
// characters followed by "…" (a message naming a path built from a huge
// catalogue line would otherwise keep the window busy for minutes while the
// box lays it out).
constexpr qsizetype longestShownText = 4096;
QString shownText(const QString &text);

// The failure report: the system's modal message box owned by the application,
// caption the application title, stop icon, one "OK", the message with its
// closing period, as shownText gives it. Returns when the user closes it.
void showFailureReport(const std::string &cp932Message);

// The message dialog: modal, centred on the screen, caption the application
// title, no icon, the text as wide as it is unwrapped and wrapped at words only
// where that is more than half the screen's width, one "OK" that Enter and Esc
// also press. The dialog is wide enough for its caption and the frame buttons
// in a title bar. Returns when the user closes it.
void showMessageDialog(const QString &text);

} // namespace toolkit
