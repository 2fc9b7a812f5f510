// The kind selector's list against a combo box on Qt's standard item model,
// filled as the selector was before it kept its entries in blocks: the same
// steps through QComboBox's own functions give the same entries, texts,
// bytes, current entry and signals.

#include "support/TestText.h"
#include "support/WindowSupport.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/Cp932.h"
#include "toolkit/KindSelector.h"

#include <QComboBox>
#include <QHash>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using testing::raw;

// The lines the steps name.
const QHash<QString, QByteArray> &namedLines()
{
    static const QHash<QString, QByteArray> lines{
        {u"fruit"_s, testing::sjBytes(u"くだもの")},
        {u"blank"_s, testing::sjBytes(u"やさい ")},
        {u"lacking"_s, raw("\x85\x40k")},
        {u"lead"_s, raw("k\x81")},
        {u"katakana"_s, raw("\xb8\xc0\xde")},
        {u"empty"_s, QByteArray()},
    };
    return lines;
}

QByteArray line(const QString &name)
{
    // An unknown name stops the whole run with qFatal instead of letting value() hand back empty
    // bytes, so a mistyped step cannot pass as a blank line.
    if (!namedLines().contains(name))
        qFatal("no line named %s", qPrintable(name));
    return namedLines().value(name);
}

// testing::bytes turns the QByteArray into the std::string that toolkit::fromCp932 takes, as
// runStep does for the reference's texts.
QString textOf(const QByteArray &bytes) { return toolkit::fromCp932(testing::bytes(bytes)); }

// Views of the count lines of a text, each ended by LF or CR LF.
std::vector<std::string_view> linesOf(const std::string &text, std::size_t count)
{
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    // Takes exactly count lines. For "ab\r\ncd\r\n" and count 2: the first '\n' is at 3, cut drops
    // the '\r' at 2 to give "ab", and at moves to 4; the next gives "cd". A last line with no
    // ending runs to text.size() through the min.
    while (lines.size() < count) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        // The end > at test keeps an empty line from reading the character before it.
        const std::size_t cut = end > at && text[end - 1] == '\r' ? end - 1 : end;
        lines.emplace_back(std::string_view(text).substr(at, cut - at));
        at = end + 1;
    }
    return lines;
}

// The arguments of every emission a spy saw.
QList<QList<QVariant>> emitted(const QSignalSpy &spy) { return spy; }

// Runs one step, written as words, on the selector and on the reference.
void runStep(toolkit::KindSelector &selector, QComboBox &reference, const QString &step)
{
    const QStringList words = step.split(u' ');
    const QString &verb = words.at(0);
    // QString::toInt gives 0 for a word that is not a number, so a bad index means entry 0.
    const auto number = [&words](int at) { return words.at(at).toInt(); };
    // KindSelector is passed as a QComboBox, so each action runs through QComboBox's own
    // functions, first on the selector and then on the reference.
    const auto both = [&](const std::function<void(QComboBox &)> &action) {
        action(selector);
        action(reference);
    };
    // The selector takes the whole file and views of its lines in one call, while the reference is
    // rebuilt entry by entry.
    if (verb == u"replace") {
        // The list of lines as the window's kinds file gives it.
        std::vector<std::string> lines;
        // Each line gets CR LF, as in the kinds file; lines keeps each line's bytes apart for the
        // reference.
        std::string file;
        for (const QString &name : words.mid(1)) {
            lines.push_back(testing::bytes(line(name)));
            file += lines.back() + "\r\n";
        }
        selector.replaceEntries(std::move(file), linesOf(file, lines.size()));
        // The edit text is read before clear() so it can be put back afterwards.
        const QString text = reference.currentText();
        // Both the box and its line edit are blocked, so clear, addItem and setEditText emit
        // nothing on the reference; the spy comparisons then require replaceEntries to emit
        // nothing on the selector either.
        const QSignalBlocker blocker(reference);
        const QSignalBlocker editBlocker(reference.lineEdit());
        reference.clear();
        for (const std::string &bytes : lines)
            reference.addItem(toolkit::fromCp932(bytes), QByteArray(bytes.data(), qsizetype(bytes.size())));
        reference.setEditText(text);
    } else if (verb == u"add") {
        // Text only: itemData stays an invalid QVariant, and its validity is compared as well.
        both([&](QComboBox &box) { box.addItem(words.at(1)); });
    } else if (verb == u"addbytes") {
        both([&](QComboBox &box) { box.addItem(textOf(line(words.at(1))), line(words.at(1))); });
    } else if (verb == u"insert") {
        both([&](QComboBox &box) { box.insertItem(number(1), textOf(line(words.at(2))), line(words.at(2))); });
    } else if (verb == u"inserttexts") {
        // Every word from the third one on becomes an entry, text only, starting at the given
        // index.
        both([&](QComboBox &box) { box.insertItems(number(1), words.mid(2)); });
    } else if (verb == u"settext") {
        both([&](QComboBox &box) { box.setItemText(number(1), words.at(2)); });
    } else if (verb == u"setbytes") {
        both([&](QComboBox &box) { box.setItemData(number(1), line(words.at(2))); });
    } else if (verb == u"dropbytes") {
        // An invalid QVariant removes the entry's bytes.
        both([&](QComboBox &box) { box.setItemData(number(1), QVariant()); });
    } else if (verb == u"retext") {
        // Many texts one after the other on one entry, the last one staying.
        both([&](QComboBox &box) {
            // The texts go かわる0, かわる1 and so on up to count minus one; only the last one stays.
            for (int i = 0; i < number(2); ++i)
                box.setItemText(number(1), u"かわる%1"_s.arg(i));
        });
    } else if (verb == u"remove") {
        both([&](QComboBox &box) { box.removeItem(number(1)); });
    } else if (verb == u"clear") {
        both([](QComboBox &box) { box.clear(); });
    } else if (verb == u"current") {
        both([&](QComboBox &box) { box.setCurrentIndex(number(1)); });
    } else if (verb == u"edit") {
        both([&](QComboBox &box) { box.setEditText(words.at(1)); });
    } else {
        qFatal("no step %s", qPrintable(verb));
    }
}

} // namespace

class KindSelectorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsStandardItems_data()
    {
        QTest::addColumn<QStringList>("steps");

        QTest::newRow("lines replace the layout's entry")
            << QStringList{u"add いろいろ"_s, u"replace fruit lacking empty lead katakana blank"_s};
        QTest::newRow("replaced twice, second list shorter")
            << QStringList{u"replace fruit lacking blank"_s, u"current 2"_s, u"replace katakana"_s};
        QTest::newRow("replaced by nothing") << QStringList{u"replace fruit blank"_s, u"replace"_s};
        QTest::newRow("edited text kept over a replace")
            << QStringList{u"replace fruit"_s, u"edit よそ"_s, u"replace blank lacking"_s};
        QTest::newRow("entries added and inserted among lines")
            << QStringList{u"replace fruit lacking"_s, u"add いろいろ"_s, u"insert 0 katakana"_s,
                           u"insert 2 lead"_s, u"addbytes empty"_s, u"inserttexts 1 あ い う"_s};
        QTest::newRow("texts and bytes set and dropped")
            << QStringList{u"replace fruit lacking lead"_s, u"settext 0 りんご"_s, u"setbytes 1 katakana"_s,
                           u"dropbytes 2"_s, u"setbytes 2 blank"_s, u"settext 2 なし"_s};
        // With lead current at 2, remove 0 moves it to 1, and remove 1 then removes the current
        // entry itself.
        QTest::newRow("removed before, at and after the current entry")
            << QStringList{u"replace fruit lacking lead katakana blank"_s, u"current 2"_s, u"remove 0"_s,
                           u"remove 1"_s, u"remove 2"_s, u"remove 0"_s};
        QTest::newRow("cleared and filled again")
            << QStringList{u"replace fruit lacking"_s, u"clear"_s, u"add いろいろ"_s, u"replace blank"_s};
        // Enough replaced texts for the blocks to be written afresh many times.
        QTest::newRow("one entry's text replaced many times")
            << QStringList{u"replace fruit lacking lead"_s, u"retext 1 3000"_s, u"remove 0"_s,
                           u"retext 0 3000"_s};
        QTest::newRow("entries removed until the blocks are mostly unused")
            << QStringList{u"replace fruit lacking lead katakana blank"_s, u"retext 4 600"_s,
                           u"remove 0"_s, u"remove 0"_s, u"remove 0"_s, u"retext 0 600"_s};
    }

    void sameAsStandardItems()
    {
        QFETCH(QStringList, steps);
        toolkit::KindSelector selector(nullptr);
        QComboBox reference;
        // Made editable, with no completer, no insertion on Enter and duplicates allowed; the
        // comparisons require the selector to behave the same way.
        reference.setEditable(true);
        reference.setCompleter(nullptr);
        reference.setInsertPolicy(QComboBox::NoInsert);
        reference.setDuplicatesEnabled(true);
        // The spies are attached before any step, so they record every emission from both boxes.
        QSignalSpy selectorIndexes(&selector, &QComboBox::currentIndexChanged);
        QSignalSpy referenceIndexes(&reference, &QComboBox::currentIndexChanged);
        QSignalSpy selectorTexts(&selector, &QComboBox::editTextChanged);
        QSignalSpy referenceTexts(&reference, &QComboBox::editTextChanged);

        for (const QString &step : steps) {
            runStep(selector, reference, step);
            // Checked after every step rather than at the end, so a mismatch shows at the step
            // that caused it.
            QCOMPARE(selector.count(), reference.count());
            for (int i = 0; i < reference.count(); ++i) {
                QCOMPARE(selector.itemText(i), reference.itemText(i));
                QCOMPARE(selector.itemData(i).isValid(), reference.itemData(i).isValid());
                QCOMPARE(selector.itemData(i).toByteArray(), reference.itemData(i).toByteArray());
                // Flags are compared as well, so the selector's entries must be selectable and
                // enabled exactly like the standard items.
                QCOMPARE(selector.model()->flags(selector.model()->index(i, 0)),
                         reference.model()->flags(reference.model()->index(i, 0)));
            }
            QCOMPARE(selector.currentIndex(), reference.currentIndex());
            QCOMPARE(selector.currentText(), reference.currentText());
            // The spies hold every emission so far, so this compares the whole order of signals up
            // to this step.
            QCOMPARE(emitted(selectorIndexes), emitted(referenceIndexes));
            QCOMPARE(emitted(selectorTexts), emitted(referenceTexts));
        }
    }

    // An entry chosen from the list is the kind with its line's bytes, also
    // after entries before it came and went.
    void chosenEntryGivesItsBytes()
    {
        toolkit::KindSelector selector(nullptr);
        // The lines are joined by LF with no ending after the last one, so linesOf takes lead up
        // to the end of the text.
        std::string file = testing::bytes(line(u"fruit"_s) + "\n" + line(u"lacking"_s) + "\n" + line(u"lead"_s));
        selector.replaceEntries(std::move(file), linesOf(file, 3));
        // The text-only entry goes in at 0, and removing 1 drops fruit; that leaves いろいろ, lacking
        // and lead.
        selector.insertItem(0, u"いろいろ"_s);
        selector.removeItem(1);
        // The text-only entry is expected to give its text's bytes from sjBytes.
        const QList<QByteArray> expected{testing::sjBytes(u"いろいろ"), line(u"lacking"_s), line(u"lead"_s)};
        QCOMPARE(selector.count(), expected.size());
        QSignalSpy changes(&selector, &toolkit::KindSelector::kindChanged);
        for (int index = 0; index < selector.count(); ++index) {
            // What the list does on a choice: the entry becomes current, then activated.
            selector.setCurrentIndex(index);
            // setCurrentIndex alone does not emit activated, so the signal is emitted by hand, as
            // a choice from the list would.
            Q_EMIT selector.activated(index);
            QCOMPARE(testing::qbytes(selector.kind()), expected.at(index));
        }
        // One kindChanged is expected for each of the three choices.
        QCOMPARE(changes.count(), expected.size());
    }
};

PELVARIN_TEST_MAIN(KindSelectorTest)
#include "tst_kindselector.moc"
