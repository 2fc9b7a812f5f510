/*
 * Turns the command line into SheetOptions with getopt_long and keeps at most one usage error.
 * Each option's value is checked as it is met. The checks that need the whole line (the order of
 * the count range, the kind's encoding, the number of destinations) run after the loop. Values go
 * through number and paperNamed, and every message is chosen in Japanese or English by byLocale.
 */
#include "sheets/SheetOptions.h"

#include "sheets/SetMaker.h"
#include "sheets/SheetSeeds.h"
#include "toolkit/Console.h"
#include "toolkit/Cp932.h"

#include <cerrno>
#include <cstdlib>

#include <getopt.h>

namespace sheets {

using toolkit::byLocale;

namespace {

// Codes for the long options start at 256, above every character code, so they never clash with
// the short forms 'n', 'o' and 'P' or with the ':' and '?' that getopt_long returns.
enum LongOnly { Kind = 256, Min, Max, Seed, NoAnswers, Print, Paper, ListKinds, Help, Version };

// A whole number in decimal within lowest..highest, or nothing.
std::optional<long long> number(const char *text, long long lowest, long long highest)
{
    // A missing or empty value is rejected here, before strtoll, which would otherwise read it as
    // 0.
    if (!text || !*text)
        return std::nullopt;
    char *end = nullptr;
    // errno is cleared first so that only an overflow in this call, which sets ERANGE, is caught
    // below.
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    // Trailing text fails the check. For example, "3x" leaves end at 'x', and "7" against 1..5 is
    // out of range.
    if (errno != 0 || *end != '\0' || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::optional<QPageSize> paperNamed(const QString &name)
{
    // Walks every page size id up to LastPageSize and skips Custom; the first key that matches
    // ignoring case wins, so "a4" and "A4" both give A4.
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const auto size = QPageSize::PageSizeId(id);
        if (size != QPageSize::Custom && QPageSize::key(size).compare(name, Qt::CaseInsensitive) == 0)
            return QPageSize(size);
    }
    return std::nullopt;
}

QString outOfRange(const QString &option, const QString &range)
{
    // The option and the range are filled in before byLocale chooses the language, so both texts
    // get the same values.
    return byLocale(QStringLiteral("%1 は %2 で指定してください").arg(option, range),
                    QStringLiteral("%1 takes %2").arg(option, range));
}

} // namespace

ParsedOptions parseOptions(int argc, char **argv)
{
    // Each long option has its code as the value of getopt_long; --count, --output and --printer
    // share the codes of their short forms.
    static const option longOptions[] = {
        {"kind", required_argument, nullptr, Kind},
        {"min", required_argument, nullptr, Min},
        {"max", required_argument, nullptr, Max},
        {"count", required_argument, nullptr, 'n'},
        {"seed", required_argument, nullptr, Seed},
        {"no-answers", no_argument, nullptr, NoAnswers},
        {"output", required_argument, nullptr, 'o'},
        {"print", no_argument, nullptr, Print},
        {"printer", required_argument, nullptr, 'P'},
        {"paper", required_argument, nullptr, Paper},
        {"list-kinds", no_argument, nullptr, ListKinds},
        {"help", no_argument, nullptr, Help},
        {"version", no_argument, nullptr, Version},
        {nullptr, 0, nullptr, 0},
    };
    ParsedOptions parsed;
    SheetOptions &options = parsed.options;
    std::optional<long long> lower, upper;
    int destinations = 0;
    // Only the first reason is kept, so a later check cannot replace the error that was met first.
    auto fail = [&](const QString &reason) {
        if (parsed.usageError.isEmpty())
            parsed.usageError = reason;
    };

    // opterr = 0 stops getopt from printing its own messages. optind = 0 makes GNU getopt start
    // over from scratch.
    opterr = 0;
    optind = 0;
    int code;
    // The leading ':' makes a missing value come back as ':' and not as '?', so it gets its own
    // message.
    while ((code = getopt_long(argc, argv, ":n:o:P:", longOptions, nullptr)) != -1) {
        // Options that take no value leave optarg null and get an empty QString.
        const QString value = optarg ? QString::fromLocal8Bit(optarg) : QString();
        switch (code) {
        case Kind:
            options.kind = value;
            break;
        case Min:
            // The value is kept without being compared to --max yet, because the two may come in
            // any order; the comparison runs after the loop.
            if (!(lower = number(optarg, 1, 5)))
                fail(outOfRange(QStringLiteral("--min"), QStringLiteral("1～5")));
            break;
        case Max:
            if (!(upper = number(optarg, 1, 5)))
                fail(outOfRange(QStringLiteral("--max"), QStringLiteral("1～5")));
            break;
        case 'n':
            if (const auto count = number(optarg, 1, MostSheets))
                options.count = int(*count);
            else
                fail(outOfRange(QStringLiteral("--count"), QStringLiteral("1～%1").arg(MostSheets)));
            break;
        case Seed:
            if (const auto seed = number(optarg, 0, SeedsPerDay - 1))
                options.seed = std::uint32_t(*seed);
            else
                fail(outOfRange(QStringLiteral("--seed"), QStringLiteral("0～86399999")));
            break;
        case NoAnswers:
            options.answers = false;
            break;
        case 'o':
            options.output = value;
            // Every -o, --print and -P counts, even a repeated one, so "-o a.pdf -o b.pdf" gives
            // two destinations and is rejected below.
            ++destinations;
            if (value.isEmpty())
                fail(byLocale(QStringLiteral("--output にファイル名がありません"), QStringLiteral("--output needs a file name")));
            break;
        case Print:
            options.print = true;
            ++destinations;
            break;
        case 'P':
            options.printer = value;
            ++destinations;
            if (value.isEmpty())
                fail(byLocale(QStringLiteral("--printer にプリンタ名がありません"), QStringLiteral("--printer needs a queue name")));
            break;
        case Paper:
            if (!(options.paper = paperNamed(value)))
                fail(byLocale(QStringLiteral("用紙 %1 は知りません"), QStringLiteral("unknown paper %1")).arg(value));
            break;
        case ListKinds:
            options.listKinds = true;
            break;
        case Help:
            options.help = true;
            break;
        case Version:
            options.version = true;
            break;
        case ':':
            // After the option that lacks its value, optind points past it, so argv[optind - 1] is
            // the option as it was typed.
            fail(byLocale(QStringLiteral("%1 には値が要ります"), QStringLiteral("%1 needs a value"))
                     .arg(QString::fromLocal8Bit(argv[optind - 1])));
            break;
        default:
            fail(byLocale(QStringLiteral("知らないオプション %1"), QStringLiteral("unknown option %1"))
                     .arg(optopt ? QStringLiteral("-") + QChar(optopt) : QString::fromLocal8Bit(argv[optind - 1])));
            break;
        }
    }
    // GNU getopt moves operands to the end of argv, so the first one left at optind is the one
    // reported.
    if (optind < argc)
        fail(byLocale(QStringLiteral("余分な引数 %1"), QStringLiteral("unexpected argument %1"))
                 .arg(QString::fromLocal8Bit(argv[optind])));
    // --help and --version skip the checks that follow, but an error met in the loop is still
    // reported.
    if (options.help || options.version)
        return parsed;

    // Missing bounds default to 1 and 5. For example, "--min 4" alone gives 4..5, and "--min 4
    // --max 2" fails just below.
    options.lower = int(lower.value_or(1));
    options.upper = int(upper.value_or(5));
    if (options.lower > options.upper)
        fail(byLocale(QStringLiteral("--min が --max より大きくなっています"), QStringLiteral("--min is above --max")));
    // A character that code page 932 cannot hold changes in the round trip, so the text no longer
    // equals the kind.
    if (toolkit::fromCp932(toolkit::toCp932(options.kind)) != options.kind)
        fail(byLocale(QStringLiteral("種類 %1 にはシフト JIS にない文字があります"),
                      QStringLiteral("the kind %1 has characters that Shift-JIS lacks")).arg(options.kind));
    // --list-kinds needs no destination but rejects any that is given.
    if (options.listKinds) {
        if (destinations > 0)
            fail(byLocale(QStringLiteral("--list-kinds には出力先は要りません"),
                          QStringLiteral("--list-kinds takes no output")));
        return parsed;
    }
    if (destinations == 0)
        fail(byLocale(QStringLiteral("--output か --print か --printer が要ります"),
                      QStringLiteral("give --output, --print or --printer")));
    else if (destinations > 1)
        fail(byLocale(QStringLiteral("出力先は一つだけ指定してください"), QStringLiteral("give only one output")));
    return parsed;
}

// Both pages are raw string literals, so their line breaks and spacing are printed as written.
QString helpText()
{
    return byLocale(QStringLiteral(
R"(使い方: pelvarin05-sheets [オプション] (--output ファイル.pdf | --print | --printer キュー)
  または: pelvarin05-sheets --list-kinds
ペルバリンの問題用紙を何枚も作り、答えの用紙を付けて PDF にするか印刷します。
データフォルダー「買う物」は現在のフォルダーから読みます。

  --kind 種類          買う物の種類 (既定: いろいろ)
  --min N, --max N     一問の品物の数の下限と上限、1～5 (既定: 1 と 5)
  -n, --count N        用紙の枚数、1～1000 (既定: 1)
      --seed S         最初の用紙のシード、0～86399999 (既定: 時計から)
      --no-answers     答えの用紙を作らない
  -o, --output FILE    PDF ファイルに書く
      --print          既定のプリンタで印刷する
  -P, --printer QUEUE  このプリンタで印刷する
      --paper NAME     用紙の大きさ (A4, A3, B5, Letter など; 既定: A4、プリンタはその既定)
      --list-kinds     データフォルダーの種類を出して終わる
      --help           この説明を出して終わる
      --version        版を出して終わる

用紙 i (0 から) のシードは (S + i × 24075967) mod 86400000 です。各ページの下に
番号、種類、シードを印刷します。同じ種類、数、シードで同じ用紙がまた作れます。
余白は 10 mm で、プリンタが印刷できない縁がそれより広ければその幅です。
できたときは、ファイル (またはプリンタとジョブ番号)、ページ数、最初のシードを
標準エラー出力に一行で出します。
終了コード: 0 成功、1 失敗 (何も書きません)、2 使い方の誤り。
)"),
                    QStringLiteral(
R"(Usage: pelvarin05-sheets [OPTION]... (--output FILE.pdf | --print | --printer QUEUE)
  or:  pelvarin05-sheets --list-kinds
Makes a class set of Pelvarin worksheets with answer keys, as one PDF file or
one print job. The data folder "買う物" is read from the current directory.

  --kind KIND          the kind of goods (default: いろいろ)
  --min N, --max N     fewest and most items per problem, 1 to 5 (default: 1 and 5)
  -n, --count N        the number of sheets, 1 to 1000 (default: 1)
      --seed S         the first sheet's seed, 0 to 86399999 (default: the clock)
      --no-answers     make no answer keys
  -o, --output FILE    write a PDF file
      --print          print on the default printer
  -P, --printer QUEUE  print on this printer
      --paper NAME     the paper size (A4, A3, B5, Letter, ...; default: A4,
                       or the printer's own)
      --list-kinds     list the kinds of the data folder and exit
      --help           show this help and exit
      --version        show the version and exit

Sheet i (from 0) uses seed (S + i * 24075967) mod 86400000. Each page carries
its number, the kind and its seed at the bottom; the same kind, counts and seed
make the same sheet again. The margins are 10 mm, or wider where the printer
cannot print that close to the edge.
When the set is made, one line on standard error gives the file (or the
printer and the job's number), the number of pages and the first seed.
Exit status: 0 success, 1 failure (nothing is written), 2 usage error.
)"));
}

} // namespace sheets
