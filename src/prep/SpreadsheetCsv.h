#pragma once

// Goods listed in a spreadsheet's CSV file, for adding them to a kind.

#include <QByteArray>
#include <QString>

#include <vector>

namespace prep {

struct ListedGoods {
    QString name;
    QString price;
    // The picture file as the list names it (third column); empty when none.
    QString picture;
    // The line of the list it is on, from 1.
    int line = 0;
};

struct GoodsList {
    std::vector<ListedGoods> goods;
    // "UTF-8" or "CP932": how the file's text was read.
    QString encoding;
};

// Takes a CSV file's bytes as a spreadsheet saves them: UTF-8 with or
// without a byte-order mark, or else code page 932; lines ending in CR LF,
// LF or CR; fields separated by commas, a field in double quotes holding
// commas, line ends and doubled double quotes. Each line that is not empty
// gives goods of its first three fields (name, price, picture file), blanks
// around an unquoted field dropped; a first line whose second field is a
// heading ("値段", "価格", "金額" or "price") is passed over, and so are
// lines whose fields are all empty. Raises only std::bad_alloc.
GoodsList readGoodsList(const QByteArray &bytes);

} // namespace prep
