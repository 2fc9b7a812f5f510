#pragma once

#include <QString>

namespace toolkit {

// The application title of a program file: its name without folder and without
// everything from the first "." on, every character after the first in lower
// case ("C:\\Tools\\SHEET.V2.EXE" and "/usr/bin/SHEET.V2" give "Sheet").
QString applicationTitleFor(const QString &programFilePath);

// The title the failure report and the message dialog carry as caption.
// Before setApplicationTitle it is derived from the running program's file.
QString applicationTitle();
void setApplicationTitle(const QString &title);

} // namespace toolkit
