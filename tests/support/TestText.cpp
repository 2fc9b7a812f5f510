/*
 * Code page 932 conversions go through Qt's windows-31j codec. TempCwd and TemporaryFolderVariable
 * change process-wide state and restore it in their destructors. The file helpers resolve paths
 * against the current directory, so copySampleData copies into whichever directory is current.
 * putU16 and putU32 build the little-endian fields of bitmapFile.
 */
#include "support/TestText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

namespace testing {

std::string sj(QStringView text)
{
    QStringEncoder encoder("windows-31j");
    const QByteArray b = encoder.encode(text);
    return std::string(b.constData(), size_t(b.size()));
}

QByteArray sjBytes(QStringView text) { return qbytes(sj(text)); }

QString fromSj(std::string_view bytes)
{
    QStringDecoder decoder("windows-31j");
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

TempCwd::TempCwd() : m_previous(QDir::currentPath())
{
    // This ends the test program, because with the directory unchanged every relative path would
    // point into the starting directory.
    if (!m_dir.isValid() || !QDir::setCurrent(m_dir.path()))
        qFatal("cannot enter a temporary directory");
}

TempCwd::~TempCwd() { QDir::setCurrent(m_previous); }

TemporaryFolderVariable::TemporaryFolderVariable(const QString &folder) : m_saved(qgetenv("TMPDIR"))
{
    qputenv("TMPDIR", QFile::encodeName(folder));
}

TemporaryFolderVariable::~TemporaryFolderVariable()
{
    // qgetenv gives a null array when TMPDIR was unset, so it is unset again rather than set to an
    // empty value.
    m_saved.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", m_saved);
}

void writeFile(const QString &relativePath, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(relativePath).path());
    QFile file(relativePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("cannot write a test file");
}

void copySampleData()
{
    const QString source = QStringLiteral(PELVARIN_SOURCE_DIR "/data/");
    QDirIterator it(source + QStringLiteral("買う物"), QDir::Files, QDirIterator::Subdirectories);
    int copied = 0;
    while (it.hasNext()) {
        const QString from = it.next();
        QFile file(from);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the sample data");
        writeFile(from.mid(source.size()), file.readAll());
        ++copied;
    }
    if (copied == 0)
        qFatal("no sample data under %s", qPrintable(source));
}

QByteArray readFile(const QString &relativePath)
{
    QFile file(relativePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void putU16(QByteArray &b, std::uint32_t v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void putU32(QByteArray &b, std::uint32_t v)
{
    putU16(b, v & 0xFFFF);
    putU16(b, v >> 16);
}

QByteArray bitmapFile(std::uint32_t infoSize, std::int32_t width, std::int32_t height, int pixelBytes,
                      char pixelFill)
{
    QByteArray b("BM");
    // File size: 14 bytes of file header, then the info header, then the pixels; infoSize 40 with
    // 12 pixel bytes gives 66.
    putU32(b, 14 + infoSize + std::uint32_t(pixelBytes));
    putU32(b, 0);
    putU32(b, 14 + infoSize);
    putU32(b, infoSize);
    // A longer header gets 16 bytes here (its size, width, height, planes, bit count), then zeroes
    // pad it out to infoSize, e.g. 24 zeroes for 40.
    if (infoSize == 12) {
        putU16(b, std::uint32_t(width));
        putU16(b, std::uint32_t(height));
        putU16(b, 1);
        putU16(b, 24);
    } else {
        putU32(b, std::uint32_t(width));
        putU32(b, std::uint32_t(height));
        putU16(b, 1);
        putU16(b, 24);
        b.append(QByteArray(int(infoSize) - 16, '\0'));
    }
    b.append(QByteArray(pixelBytes, pixelFill));
    return b;
}

} // namespace testing
