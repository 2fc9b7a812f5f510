#include "support/TestText.h"

#include <QDir>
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
    if (!m_dir.isValid() || !QDir::setCurrent(m_dir.path()))
        qFatal("cannot enter a temporary directory");
}

TempCwd::~TempCwd() { QDir::setCurrent(m_previous); }

void writeFile(const QString &relativePath, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(relativePath).path());
    QFile file(relativePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("cannot write a test file");
}

QByteArray readFile(const QString &relativePath)
{
    QFile file(relativePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace testing
