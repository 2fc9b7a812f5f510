#pragma once

// The folder that holds the data folder 買う物, as the class-set program
// reads it: named by an absolute path, so that every file it tells of is
// named by one too.

#include "toolkit/BaseFolder.h"

#include <QString>
#include <QStringList>

#include <string_view>

namespace sheets {

class DataFolder {
public:
    // Takes a folder (absolute, or relative to the current directory now);
    // gives it held open, with 買う物 in it. The current directory is not
    // changed. Raises SheetFailure naming the folder as an absolute path
    // when it is missing or holds no folder 買う物.
    static DataFolder open(const QString &folder);

    // The folder that holds 買う物, for the window's operations.
    const toolkit::BaseFolder &base() const { return m_base; }
    // The folder's absolute path.
    const QString &path() const { return m_path; }
    // Takes a code page 932 path of the data folder; gives the file it names
    // as an absolute path with slashes. Raises only std::bad_alloc.
    QString fileName(std::string_view cp932Path) const;

private:
    toolkit::BaseFolder m_base;
    QString m_path;
};

// Takes the folder that holds the data folder; gives the kinds its kinds
// file lists, in order, empty lines left out. Raises SheetFailure with the
// window's message and the kinds file when the file cannot be read.
QStringList dataKinds(const toolkit::BaseFolder &base);

} // namespace sheets
