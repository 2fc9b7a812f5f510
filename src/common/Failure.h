#pragma once

// Failures of the program's operations. Each carries the message the failure
// report shows, as code page 932 bytes. Plain C++ so that every layer can raise them.

#include <exception>
#include <string>
#include <utility>

class Failure : public std::exception {
public:
    explicit Failure(std::string cp932Message) : m_message(std::move(cp932Message)) {}
    // The message, code page 932 bytes, exactly as raised (no period added).
    const std::string &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// A text file could not be opened, read, written or closed. code is the
// Windows-style error number the message was chosen by.
class EInOutError : public Failure {
public:
    EInOutError(int code, std::string cp932Message)
        : Failure(std::move(cp932Message)), m_code(code) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

// A picture file could not be opened.
class EFOpenError : public Failure {
public:
    using Failure::Failure;
};

// A picture file ended before its header did.
class EReadError : public Failure {
public:
    using Failure::Failure;
};

// A picture file is no bitmap this program can show.
class EInvalidGraphic : public Failure {
public:
    using Failure::Failure;
};

// The printer object refused an operation.
class EPrinter : public Failure {
public:
    using Failure::Failure;
};

// The print system could not be asked; carries the system's error code.
class EWin32Error : public Failure {
public:
    EWin32Error(int code, std::string cp932Message)
        : Failure(std::move(cp932Message)), m_code(code) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};
