#include "toolkit/Cp932.h"

#include "catalogue/Cp932Text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace toolkit {

QString fromCp932(std::string_view bytes)
{
    // The decoder drops a lead byte at the very end silently, as the start
    // of a character still to come: it forms no character here.
    bool endsInLeadByte = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const bool lead = catalogue::isLeadByte(static_cast<unsigned char>(bytes[pos]));
        endsInLeadByte = lead && pos + 1 == bytes.size();
        pos += lead ? 2 : 1;
    }
    if (endsInLeadByte)
        bytes.remove_suffix(1);
    QStringDecoder decoder("windows-31j", QStringConverter::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (endsInLeadByte)
        text += QChar(QChar::ReplacementCharacter);
    return text;
}

std::string toCp932(QStringView text)
{
    QStringEncoder encoder("windows-31j");
    const QByteArray encoded = encoder.encode(text);
    return std::string(encoded.constData(), size_t(encoded.size()));
}

} // namespace toolkit
