#include "toolkit/Cp932.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace toolkit {

QString fromCp932(std::string_view bytes)
{
    QStringDecoder decoder("windows-31j");
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

std::string toCp932(QStringView text)
{
    QStringEncoder encoder("windows-31j");
    const QByteArray encoded = encoder.encode(text);
    return std::string(encoded.constData(), size_t(encoded.size()));
}

} // namespace toolkit
