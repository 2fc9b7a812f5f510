/*
 * Checks a data folder for whatever would spoil the sheets. Each finding becomes a Problem in the
 * chosen language, with its file, line and item, and with a fix, its source and its target where a
 * known mend applies. checkDataFolder makes one Check and runs it: the folder is opened and its
 * data folder must exist; the kinds file is read line by line; each listed kind's catalogue is
 * read; then each row's name and price are tested and each item's picture is read and decoded.
 * Findings pile up in the order they are met, and a step stops only where a missing or unreadable
 * file leaves nothing to read. pictureAreaHeight and widestPictureForFullRow give the limits that
 * pictures are measured against.
 */
#include "prep/DataCheck.h"

#include "catalogue/CatalogueLoad.h"
#include "catalogue/CatalogueTable.h"
#include "catalogue/KindList.h"
#include "common/DataPaths.h"
#include "common/Failure.h"
#include "common/Messages.h"
#include "common/PriceValue.h"
#include "generation/Placement.h"
#include "prep/CatalogueRows.h"
#include "prep/NameRules.h"
#include "prep/PictureFormats.h"
#include "prep/Texts.h"
#include "toolkit/BaseFolder.h"
#include "toolkit/Cp932.h"
#include "toolkit/HostFiles.h"
#include "toolkit/PictureLoader.h"

#include <QFileInfo>
#include <QImage>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

#include <map>
#include <set>
#include <string>
#include <utility>

namespace prep {

namespace {

// Takes a text file's bytes; gives true when they hold a byte above 0x7F and
// are UTF-8 throughout, which code page 932 text with Japanese in it never is.
bool looksLikeUtf8(std::string_view bytes)
{
    // Pure ASCII is also valid UTF-8, so it must not be flagged: only bytes that use the upper
    // half and still decode cleanly count as UTF-8.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoded text is discarded; only the decoder's error state after one pass over all the
    // bytes decides the answer.
    [[maybe_unused]] const QString text =
        decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

QString hostText(std::string_view cp932Path)
{
    return QString::fromStdString(toolkit::hostFileName(cp932Path));
}

// Single use: run hands its problem list out by moving it, so the list is not there for a second
// run.
class Check {
public:
    explicit Check(Language language) : m_language(language) {}

    std::vector<Problem> run(const QString &folder);

private:
    QString t(const QString &japanese, const QString &english) const
    {
        return inLanguage(m_language, japanese, english);
    }
    QString utf8Message() const
    {
        return t(
            QStringLiteral(
                "UTF-8 で書かれています。コードページ 932 に変換してください（iconv -f UTF-8 -t CP932）"),
            QStringLiteral(
                "it is written in UTF-8, not code page 932: convert it (iconv -f UTF-8 -t CP932)"));
    }
    // The returned reference stays valid only until the next add, because push_back may
    // reallocate; callers set fix fields on it before adding anything else.
    Problem &add(ProblemKind kind, const QString &file, int line, const QString &item, const QString &message)
    {
        Problem problem;
        problem.kind = kind;
        problem.file = file;
        problem.line = line;
        problem.item = item;
        problem.message = message;
        m_problems.push_back(std::move(problem));
        return m_problems.back();
    }
    QString readFailure(const EInOutError &failure, const QString &host) const;
    // Takes a host file name relative to the checked folder; gives the name
    // to reach it by from here.
    QString onHost(const QString &relative) const
    {
        return QString::fromStdString(m_base.fileName(relative.toStdString()));
    }
    bool isFolder(const QString &relative) const { return QFileInfo(onHost(relative)).isDir(); }

    void checkKindsFile();
    void checkKind(const std::string &kind, const QString &kindsFile, int line, bool startKind);
    void checkRow(const std::string &kind, const QString &file, int line, std::string_view name,
                  std::map<std::string, int, std::less<>> &names);
    void checkPicture(const std::string &kind, std::string_view name, const QString &file, int line);

    Language m_language;
    toolkit::BaseFolder m_base;
    std::vector<Problem> m_problems;
    std::set<std::string> m_checkedPictures;
    std::set<QString> m_missingFolders;
};

// A folder standing where a file should be gets its own message rather than the operating system's
// failure text, which would not say so.
QString Check::readFailure(const EInOutError &failure, const QString &host) const
{
    if (isFolder(host))
        return t(QStringLiteral("ファイルではなくフォルダーです"),
                 QStringLiteral("it is a folder, not a file"));
    return ioFailureText(failure, m_language);
}

std::vector<Problem> Check::run(const QString &folder)
{
    try {
        // On failure there is no base to resolve any other name against, so the check ends with
        // this one problem.
        m_base = toolkit::BaseFolder::open(QFile::encodeName(folder).toStdString());
    } catch (const EInOutError &failure) {
        add(ProblemKind::DataFolderMissing, QString(), 0, QString(),
            t(QStringLiteral("フォルダーを開けません: %1"), QStringLiteral("cannot open the folder: %1"))
                .arg(ioFailureText(failure, m_language)));
        return std::move(m_problems);
    }
    const QString dataFolder = hostText(common::messages::DataFolder);
    // Without the data folder, every kind and catalogue check would only repeat the same absence,
    // so nothing further is checked.
    if (!isFolder(dataFolder)) {
        add(ProblemKind::DataFolderMissing, dataFolder, 0, QString(),
            t(QStringLiteral("データフォルダー「買う物」がありません"),
              QStringLiteral("there is no data folder 買う物")));
        return std::move(m_problems);
    }
    checkKindsFile();
    return std::move(m_problems);
}

void Check::checkKindsFile()
{
    const std::string path = common::kindsFilePath();
    const QString host = hostText(path);
    std::string text;
    bool read = false;
    try {
        text = toolkit::readWholeFile(path, m_base);
        read = true;
    } catch (const EInOutError &failure) {
        // Codes 2 and 3 on a path that is not a folder count as a missing file; any other code, or
        // a folder in its place, counts as unreadable.
        if ((failure.code() == 2 || failure.code() == 3) && !isFolder(host))
            add(ProblemKind::KindsFileMissing, host, 0, QString(),
                t(QStringLiteral("種類の一覧がありません（ウィンドウの種類は「いろいろ」だけになります）"),
                  QStringLiteral("the kinds file is missing (the window then offers いろいろ alone)")));
        else
            add(ProblemKind::KindsFileUnreadable, host, 0, QString(),
                t(QStringLiteral("種類の一覧を読めません: %1"),
                  QStringLiteral("cannot read the kinds file: %1"))
                    .arg(readFailure(failure, host)));
    }

    // The kind the window starts with must be checked whether or not the kinds file lists it; it
    // is compared in its code page 932 bytes, as the lines are read.
    const std::string startKind = toolkit::toCp932(u"いろいろ");
    bool startKindChecked = false;
    // A UTF-8 kinds file yields only the encoding problem: its lines would not match any
    // catalogue's name, so they are not tested one by one.
    if (read && looksLikeUtf8(text)) {
        add(ProblemKind::TextInUtf8, host, 0, QString(), utf8Message());
    } else if (read) {
        const std::vector<std::string_view> kinds = catalogue::kindLineViews(text);
        std::map<std::string_view, int> lineOf;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const int line = int(i) + 1;
            const std::string kind(kinds[i]);
            const QString shown = toolkit::fromCp932(kind);
            if (kind.empty()) {
                add(ProblemKind::EmptyKind, host, line, QString(),
                    t(QStringLiteral("空の行です（名前のない種類になります）"),
                      QStringLiteral("an empty line (a kind without a name)")));
                continue;
            }
            if (const auto earlier = lineOf.find(kinds[i]); earlier != lineOf.end()) {
                add(ProblemKind::DuplicateKind, host, line, shown,
                    t(QStringLiteral("種類「%1」は %2 行目にもあります"),
                      QStringLiteral("the kind \"%1\" is on line %2 too"))
                        .arg(shown)
                        .arg(earlier->second));
                continue;
            }
            lineOf.emplace(kinds[i], line);
            if (const std::optional<NameFault> fault = kindNameFault(kind)) {
                if (*fault == NameFault::LeavesDataFolder)
                    add(ProblemKind::KindLeavesDataFolder, host, line, shown,
                        t(QStringLiteral("種類「%1」は「買う物」の外を指します"),
                          QStringLiteral("the kind \"%1\" points outside 買う物"))
                            .arg(shown));
                else
                    add(ProblemKind::KindNotFileName, host, line, shown,
                        t(QStringLiteral("種類「%1」はファイルとフォルダーの名前にできません: %2"),
                          QStringLiteral("the kind \"%1\" cannot name a file and a folder: %2"))
                            .arg(shown, nameFaultText(*fault, m_language)));
                continue;
            }
            checkKind(kind, host, line, false);
            // A duplicate of the start kind is skipped above only after its first line was checked
            // here, so a duplicate never causes a second check of it.
            startKindChecked = startKindChecked || kind == startKind;
        }
    }
    if (!startKindChecked)
        checkKind(startKind, host, 0, true);
}

// A catalogue file's bytes as the load reads them.
class BytesSource : public common::ByteSource {
public:
    explicit BytesSource(std::string_view bytes) : m_bytes(bytes) {}
    // Hands out up to capacity bytes and drops them from the front; 10 bytes read with capacity 4
    // give 4, 4, 2, then 0 to signal the end. The view must not outlive the string it was made
    // from.
    std::size_t read(char *buffer, std::size_t capacity) override
    {
        const std::size_t count = std::min(capacity, m_bytes.size());
        std::memcpy(buffer, m_bytes.data(), count);
        m_bytes.remove_prefix(count);
        return count;
    }
    std::size_t sizeHint() const override { return m_bytes.size(); }

private:
    std::string_view m_bytes;
};

void Check::checkKind(const std::string &kind, const QString &kindsFile, int line, bool startKind)
{
    const std::string path = common::cataloguePath(kind);
    const QString host = hostText(path);
    const QString shown = toolkit::fromCp932(kind);
    std::string bytes;
    try {
        bytes = toolkit::readWholeFile(path, m_base);
    } catch (const EInOutError &failure) {
        if ((failure.code() == 2 || failure.code() == 3) && !isFolder(host)) {
            // A missing start-kind catalogue is reported on the catalogue's own path; any other
            // missing catalogue is reported on the kinds file line that named the kind, where the
            // teacher would mend it.
            if (startKind)
                add(ProblemKind::CatalogueMissing, host, 0, shown,
                    t(QStringLiteral("ウィンドウは種類「%1」で始まりますが、その品物表がありません"),
                      QStringLiteral("the window starts with the kind \"%1\", which has no catalogue"))
                        .arg(shown));
            else
                add(ProblemKind::CatalogueMissing, kindsFile, line, shown,
                    t(QStringLiteral("種類「%1」の品物表 %2 がありません"),
                      QStringLiteral("the kind \"%1\" has no catalogue %2"))
                        .arg(shown, host));
        } else {
            add(ProblemKind::CatalogueUnreadable, host, 0, shown,
                t(QStringLiteral("品物表を読めません: %1"), QStringLiteral("cannot read the catalogue: %1"))
                    .arg(readFailure(failure, host)));
        }
        return;
    }

    // Emptiness is tested before encoding, so a file with no rows yields only CatalogueEmpty.
    const std::vector<RowLines> rows = catalogueRowLines(bytes);
    if (rows.empty()) {
        add(ProblemKind::CatalogueEmpty, host, 0, shown,
            t(QStringLiteral("品物がありません"), QStringLiteral("it holds no items")));
        return;
    }
    const bool utf8 = looksLikeUtf8(bytes);
    if (utf8)
        add(ProblemKind::TextInUtf8, host, 0, shown, utf8Message());

    catalogue::CatalogueTable table;
    BytesSource source(bytes);
    // The table is loaded the same way sheets load it, so names and prices are checked as they
    // will be used; rows supplies the file line of each row.
    catalogue::loadCatalogueLines(source, table);

    std::map<std::string, int, std::less<>> names;
    // Bounded by both counts, so a row index never runs past either the line list or the table.
    for (std::size_t r = 0; r < rows.size() && int(r) < table.RowCount(); ++r) {
        const int row = int(r);
        const int rowLine = rows[r].line;
        if (rows[r].joinedLines > 1) {
            Problem &problem =
                add(ProblemKind::LineFeedsAlone, host, rowLine, QString(),
                    t(QStringLiteral(
                          "行の終わりが LF だけなので 1 行として読まれます: %1 個の品物が 1 個になります"),
                      QStringLiteral(
                          "lines end in a line feed alone, so they are read as one line: %1 items become 1"))
                        .arg(rows[r].joinedLines));
            // The fix rewrites the file in place, which is why source and target are the same
            // file.
            problem.fix = FixKind::CrLfLineEnds;
            problem.fixSource = host;
            problem.fixTarget = host;
        }
        // The rows of a file in UTF-8 are no items the teacher wrote: its
        // encoding is the one problem to mend.
        if (utf8)
            continue;
        const std::string name(table.Cells(0, row));
        const std::string price(table.Cells(1, row));
        checkRow(kind, host, rowLine, name, names);
        // A price that priceValue cannot turn into a value is reported. An empty cell and a
        // malformed one get different messages, and both mention the answer key's "?" total.
        if (!common::priceValue(price)) {
            const QString item = toolkit::fromCp932(name);
            if (price.empty())
                add(ProblemKind::PriceNotCountable, host, rowLine, item,
                    t(QStringLiteral("「%1」に値段がありません（答えの用紙の合計は「?」になります）"),
                      QStringLiteral("\"%1\" has no price (answer keys show \"?\" as the total)"))
                        .arg(item));
            else
                add(ProblemKind::PriceNotCountable, host, rowLine, item,
                    t(QStringLiteral(
                          "「%1」の値段「%2」は 1～9 けたの数字ではありません（答えの用紙の合計は「?」になります）"),
                      QStringLiteral(
                          "the price \"%2\" of \"%1\" is not 1 to 9 digits (answer keys show \"?\" as the total)"))
                        .arg(item, toolkit::fromCp932(price)));
        }
    }
}

void Check::checkRow(const std::string &kind, const QString &file, int line, std::string_view name,
                     std::map<std::string, int, std::less<>> &names)
{
    const QString item = toolkit::fromCp932(name);
    // A faulty name is neither registered for the duplicate test nor used to build a picture path.
    if (const std::optional<NameFault> fault = itemNameFault(kind, name)) {
        if (*fault == NameFault::LeavesDataFolder)
            add(ProblemKind::NameLeavesDataFolder, file, line, item,
                t(QStringLiteral("品物「%1」の絵は「買う物」の外を指します"),
                  QStringLiteral("the picture of \"%1\" points outside 買う物"))
                    .arg(item));
        else
            add(ProblemKind::NameNotFileName, file, line, item,
                t(QStringLiteral("品物の名前「%1」は使えません: %2"),
                  QStringLiteral("the item name \"%1\" cannot be used: %2"))
                    .arg(item, nameFaultText(*fault, m_language)));
        return;
    }
    // names holds each name's first line; std::less<> lets a string_view look it up without
    // building a string.
    if (const auto earlier = names.find(name); earlier != names.end()) {
        add(ProblemKind::DuplicateName, file, line, item,
            t(QStringLiteral("品物「%1」は %2 行目にもあります"),
              QStringLiteral("the item \"%1\" is on line %2 too"))
                .arg(item)
                .arg(earlier->second));
        return;
    }
    names.emplace(std::string(name), line);
    checkPicture(kind, name, file, line);
}

void Check::checkPicture(const std::string &kind, std::string_view name, const QString &file, int line)
{
    const std::string path = common::picturePath(kind, name);
    const std::optional<std::string> resolved = common::resolveDataPath(path);
    // Several items may lead to the same resolved picture; the set makes each picture file be read
    // and reported once, for the first row that needs it.
    if (!resolved || !m_checkedPictures.insert(*resolved).second)
        return;
    const QString picture = hostText(*resolved);
    const QString item = toolkit::fromCp932(name);
    const QString folder = QFileInfo(picture).path();
    if (!isFolder(folder)) {
        // A missing folder is reported once, at the first item whose picture lies in it; later
        // items in that folder return with no problem.
        if (m_missingFolders.insert(folder).second)
            add(ProblemKind::PictureFolderMissing, file, line, item,
                t(QStringLiteral("絵のフォルダー %1 がありません"),
                  QStringLiteral("the picture folder %1 is missing"))
                    .arg(folder));
        return;
    }

    std::string bytes;
    try {
        bytes = toolkit::readWholeFile(path, m_base);
    } catch (const EInOutError &failure) {
        if ((failure.code() == 2 || failure.code() == 3) && !isFolder(picture)) {
            // Files whose names match the expected picture's, listed by their folder-relative
            // names so the message shows them as the teacher sees the folder.
            QStringList candidates;
            for (const QString &candidate : picturesNamedLike(onHost(picture)))
                candidates.append(folder + QLatin1Char('/') + QFileInfo(candidate).fileName());
            Problem &problem = add(ProblemKind::PictureMissing, file, line, item,
                                   t(QStringLiteral("「%1」の絵 %2 がありません"),
                                     QStringLiteral("the picture %2 of \"%1\" is missing"))
                                       .arg(item, picture));
            if (!candidates.isEmpty())
                problem.message +=
                    t(QStringLiteral("（同じ名前の %1 があります）"), QStringLiteral(" (%1 has its name)"))
                        .arg(candidates.join(t(QStringLiteral("、"), QStringLiteral(", "))));
            // Only a single candidate gives an unambiguous source to convert from; with two or
            // more, the fix is left for the teacher to choose.
            if (candidates.size() == 1) {
                problem.fix = FixKind::BitmapFromPicture;
                problem.fixSource = candidates.front();
                problem.fixTarget = picture;
            }
        } else {
            add(ProblemKind::PictureUnreadable, file, line, item,
                t(QStringLiteral("「%1」の絵 %2 を読めません: %3"),
                  QStringLiteral("cannot read the picture %2 of \"%1\": %3"))
                    .arg(item, picture, readFailure(failure, picture)));
        }
        return;
    }

    // An empty file reads without error but would draw nothing, so it is reported before decoding
    // is tried.
    if (bytes.empty()) {
        add(ProblemKind::PictureEmpty, file, line, item,
            t(QStringLiteral("「%1」の絵 %2 は 0 バイトのファイルです（用紙には何も出ません）"),
              QStringLiteral("the picture %2 of \"%1\" is an empty file (the sheet shows nothing)"))
                .arg(item, picture));
        return;
    }
    QImage image;
    try {
        image = toolkit::decodePicture(bytes);
    } catch (const Failure &) {
        const QString format = readableFormat(bytes);
        Problem &problem = add(
            ProblemKind::PictureNotBitmap, file, line, item,
            t(QStringLiteral("「%1」の絵 %2 は、このプログラムが読める Windows ビットマップではありません"),
              QStringLiteral("the picture %2 of \"%1\" is no Windows bitmap this program reads"))
                .arg(item, picture));
        // readableFormat names the content only when it recognises another format, and only then
        // can the picture be converted in place into a bitmap.
        if (!format.isEmpty()) {
            problem.message +=
                t(QStringLiteral("（中身は %1 です）"), QStringLiteral(" (it holds %1)")).arg(format);
            problem.fix = FixKind::BitmapFromPicture;
            problem.fixSource = picture;
            problem.fixTarget = picture;
        }
        return;
    }
    // Height and width are tested separately, so one picture can yield both PictureTooTall and
    // PictureTooWide.
    if (image.height() > pictureAreaHeight())
        add(ProblemKind::PictureTooTall, file, line, item,
            t(QStringLiteral("「%1」の絵 %2 は高さ %3 ピクセルで、%4 ピクセルより上が用紙で切れます"),
              QStringLiteral(
                  "the picture %2 of \"%1\" is %3 pixels high: what lies above %4 pixels is cut off on the sheet"))
                .arg(item, picture)
                .arg(image.height())
                .arg(pictureAreaHeight()));
    if (image.width() > widestPictureForFullRow())
        add(ProblemKind::PictureTooWide, file, line, item,
            t(QStringLiteral("「%1」の絵 %2 は幅 %3 ピクセルで、5 個並ぶと行に入りません（%4 ピクセルまで）"),
              QStringLiteral(
                  "the picture %2 of \"%1\" is %3 pixels wide: five of it do not fit a row (at most %4)"))
                .arg(item, picture)
                .arg(image.width())
                .arg(widestPictureForFullRow()));
}

} // namespace

int pictureAreaHeight()
{
    // The room for a picture is taken as the label's top in an item box with the edge margin at
    // the start; anything taller is cut off at its top.
    return generation::labelTop(generation::ItemBoxHeight, generation::EdgeMarginAtStart);
}

int widestPictureForFullRow()
{
    // The row cursor after five pictures, less the gap after the last one,
    // is the last picture's right edge.
    auto fiveFit = [](int width) {
        int x = generation::ItemGapAtStart;
        for (int n = 0; n < generation::MaxItemsPerRow; ++n)
            x = generation::advanceCursor(x, width, generation::ItemGapAtStart);
        return x - generation::ItemGapAtStart <= generation::ItemBoxWidth;
    };
    int widest = 0;
    // A linear search upward from 0, assuming that once a width fails every wider one fails too.
    // If 120 fits and 121 does not, the loop stops at 120 and returns it; if even width 1 fails, 0
    // is returned.
    while (fiveFit(widest + 1))
        ++widest;
    return widest;
}

std::vector<Problem> checkDataFolder(const QString &folder, Language language)
{
    // A fresh Check per call, so pictures and folders seen by an earlier check do not suppress
    // reports in this one.
    return Check(language).run(folder);
}

} // namespace prep
