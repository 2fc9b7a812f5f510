/*
 * Splits a spreadsheet's CSV text into records and turns each record into listed goods.
 * readGoodsList picks the encoding from the bytes, decodes them, then hands the whole text to
 * records. records walks the text one character at a time, and its lambdas share the current
 * field, record and line. The first record that is not empty may be dropped as a heading.
 */
#include "prep/SpreadsheetCsv.h"

#include "toolkit/Cp932.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace prep {

namespace {

// The fields of each record of the text, with the line each starts on.
struct Record {
    QStringList fields;
    int line = 0;
};

// A blank line in the middle gives a record of one empty field, which readGoodsList passes over. A
// text ending in a line end gives no empty record after it, and an empty text gives no records.
std::vector<Record> records(const QString &text)
{
    std::vector<Record> result;
    Record record;
    QString field;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the field was quoted (its blanks are kept)
    int line = 1;
    record.line = 1;
    auto endField = [&] {
        record.fields.append(wasQuoted ? field : field.trimmed());
        field.clear();
        wasQuoted = false;
    };
    auto endRecord = [&] {
        endField();
        result.push_back(std::move(record));
        record = Record();
        record.line = line;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // A CR LF inside quotes counts once, at its LF, and a CR alone counts as a line
                // end too, so later records keep their true line.
                if (c == u'\n' || (c == u'\r' && !(i + 1 < text.size() && text[i + 1] == u'\n')))
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a field only when nothing but blanks came before it, and those blanks are
        // dropped. In x"y the quote stays an ordinary character.
        if (c == u'"' && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
            wasQuoted = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            ++line;
            endRecord();
        } else {
            field += c;
        }
    }
    // This ends a last record that has no line end after it. A text of just "" still gives one
    // record with an empty field, because wasQuoted is set.
    if (!field.isEmpty() || !record.fields.isEmpty() || wasQuoted)
        endRecord();
    return result;
}

bool isHeading(const QString &price)
{
    for (const char16_t *heading : {u"値段", u"価格", u"金額", u"price"}) {
        if (price.compare(QString::fromUtf16(heading), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

GoodsList readGoodsList(const QByteArray &bytes)
{
    GoodsList list;
    QString text;
    QByteArray data = bytes;
    // A leading UTF-8 byte-order mark is removed before decoding, and it settles the encoding.
    if (data.startsWith("\xEF\xBB\xBF")) {
        data.remove(0, 3);
        list.encoding = QStringLiteral("UTF-8");
    } else {
        // Without a mark, the whole file is decoded as UTF-8 only to see whether it fails. Any
        // invalid sequence means CP932, and plain ASCII reads as UTF-8.
        QStringDecoder probe(QStringDecoder::Utf8);
        [[maybe_unused]] const QString decoded = probe.decode(data);
        list.encoding = probe.hasError() ? QStringLiteral("CP932") : QStringLiteral("UTF-8");
    }
    if (list.encoding == QLatin1String("UTF-8"))
        text = QString::fromUtf8(data);
    else
        text = toolkit::fromCp932(std::string_view(data.constData(), std::size_t(data.size())));

    bool first = true;
    for (const Record &record : records(text)) {
        const bool empty = std::all_of(record.fields.begin(), record.fields.end(),
                                       [](const QString &field) { return field.isEmpty(); });
        if (empty)
            continue;
        // Only the first record that is not empty can be taken as a heading. Lines of empty fields
        // before it do not use up that chance.
        if (first && record.fields.size() > 1 && isHeading(record.fields[1])) {
            first = false;
            continue;
        }
        first = false;
        ListedGoods goods;
        // value gives an empty text for a missing column, so a line of one field gives goods with
        // no price and no picture.
        goods.name = record.fields.value(0);
        goods.price = record.fields.value(1);
        goods.picture = record.fields.value(2);
        goods.line = record.line;
        list.goods.push_back(std::move(goods));
    }
    return list;
}

} // namespace prep
