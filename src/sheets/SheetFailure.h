#pragma once

// Why a class set could not be made, as the person making it reads it.

#include <QString>

#include <exception>
#include <string>

namespace sheets {

class SheetFailure : public std::exception {
public:
    // Takes the message, the file or folder it concerns as the user reads it
    // (an absolute path, or the path the user typed; empty when none) and
    // further lines that help to put it right (empty when none).
    SheetFailure(QString message, QString file, QString detail = QString())
        : m_message(std::move(message)), m_file(std::move(file)), m_detail(std::move(detail)) {}

    // Takes one of the window's own messages (code page 932, as its failures
    // carry them) and the file; the message gets its closing period as the
    // window's failure report shows it. Raises only std::bad_alloc.
    static SheetFailure fromWindow(const std::string &cp932Message, QString file);

    const QString &message() const noexcept { return m_message; }
    const QString &file() const noexcept { return m_file; }
    const QString &detail() const noexcept { return m_detail; }
    const char *what() const noexcept override { return "class set failure"; }

private:
    QString m_message;
    QString m_file;
    QString m_detail;
};

} // namespace sheets
