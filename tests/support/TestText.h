#pragma once

// Helpers shared by the tests and the benchmarks: code page 932 literals,
// files in a temporary current directory, the sample data among them, and a
// temporary folder for TMPDIR.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <string_view>

namespace testing {

// The code page 932 bytes of a text written in the test source.
std::string sj(QStringView text);
// The text of code page 932 bytes, for messages in failed comparisons.
QString fromSj(std::string_view bytes);
// The code page 932 bytes of a text written in the test source, as a QByteArray.
QByteArray sjBytes(QStringView text);
// A std::string's bytes as a QByteArray.
inline QByteArray qbytes(std::string_view b) { return QByteArray(b.data(), qsizetype(b.size())); }
// The bytes of a literal, 0x00 bytes included.
template <std::size_t N>
QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, qsizetype(N - 1));
}
// Bytes as a std::string, for building fixtures with control bytes.
inline std::string bytes(const QByteArray &b) { return std::string(b.constData(), size_t(b.size())); }

// A fresh temporary directory that is the process's current directory for
// the object's life; the previous current directory comes back afterwards.
class TempCwd {
public:
    TempCwd();
    ~TempCwd();
    TempCwd(const TempCwd &) = delete;
    TempCwd &operator=(const TempCwd &) = delete;
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// TMPDIR set to a folder for the object's life; the previous value, or its
// absence, comes back afterwards.
class TemporaryFolderVariable {
public:
    explicit TemporaryFolderVariable(const QString &folder);
    ~TemporaryFolderVariable();
    TemporaryFolderVariable(const TemporaryFolderVariable &) = delete;
    TemporaryFolderVariable &operator=(const TemporaryFolderVariable &) = delete;

private:
    QByteArray m_saved;
};

// Writes bytes to a path relative to the current directory, making its folders.
void writeFile(const QString &relativePath, const QByteArray &content);
// Reads a whole file relative to the current directory; empty when missing.
QByteArray readFile(const QString &relativePath);

// Copies the sample data folder "買う物" of the source tree into the current
// directory; ends the program when it cannot.
void copySampleData();

// Append v as 2 or 4 little-endian bytes, for building file headers.
void putU16(QByteArray &b, std::uint32_t v);
void putU32(QByteArray &b, std::uint32_t v);

// A 24-bit bitmap file: file header, an info header of infoSize bytes (12:
// the core header with 16-bit sizes) holding width and height, then
// pixelBytes bytes of pixelFill. The pixel data offset points right after
// the headers.
QByteArray bitmapFile(std::uint32_t infoSize, std::int32_t width, std::int32_t height, int pixelBytes,
                      char pixelFill = '\0');

} // namespace testing
