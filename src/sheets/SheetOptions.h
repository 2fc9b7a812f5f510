#pragma once

// The command line of the sheet-set program.

#include <QPageSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace sheets {

struct SheetOptions {
    QString kind = QStringLiteral("いろいろ");
    int lower = 1;
    int upper = 5;
    int count = 1;
    std::optional<std::uint32_t> seed;  // nothing: taken from the clock
    bool answers = true;
    QString output;                      // a PDF file, or empty
    bool print = false;                  // the default printer
    QString printer;                     // a named queue, or empty
    std::optional<QPageSize> paper;      // nothing: A4 for a file, the queue's own for a printer
    bool listKinds = false;              // list the kinds of the data folder
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    SheetOptions options;
    QString usageError;  // empty when the command line is good
};

// Takes the program's arguments (GNU style: long options with "=" or a
// separate value, the short forms -n, -o and -P); gives the options, or the
// one-line reason the command line is not good: an unknown option, a value
// out of range, a kind with characters that code page 932 lacks, no output
// or more than one (--list-kinds, --help and --version need none). Raises only std::bad_alloc.
ParsedOptions parseOptions(int argc, char **argv);

// The text of --help, in the language of the locale.
QString helpText();

} // namespace sheets
