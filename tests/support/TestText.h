#pragma once

// Helpers shared by the tests: code page 932 literals and files in a
// temporary current directory.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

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
inline QByteArray qbytes(const std::string &b) { return QByteArray(b.data(), qsizetype(b.size())); }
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

// Writes bytes to a path relative to the current directory, making its folders.
void writeFile(const QString &relativePath, const QByteArray &content);
// Reads a whole file relative to the current directory; empty when missing.
QByteArray readFile(const QString &relativePath);

} // namespace testing
