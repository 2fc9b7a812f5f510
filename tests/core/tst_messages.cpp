// The program's own texts: the generated code page 932 bytes of every text in
// src/common/Messages.def against our own conversion of its UTF-8 text by
// Windows' code page 932 table (toolkit::toCp932).

#include "common/Messages.h"
#include "toolkit/Cp932.h"

#include "support/TestText.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

struct ListedText {
    QString name;
    QString text;
};

// The texts of Messages.def in file order, read apart from the build's
// generator; a line that is neither a text, a comment nor empty fails the test.
QList<ListedText> listedTexts()
{
    QFile file(QStringLiteral(PELVARIN_SOURCE_DIR "/src/common/Messages.def"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    static const QRegularExpression entry(QStringLiteral("^([A-Z][A-Za-z0-9]*) \"(.*)\"$"));
    QList<ListedText> texts;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QRegularExpressionMatch match = entry.match(line);
        if (!match.hasMatch())
            qFatal("Messages.def:%lld: not NAME \"text\"", qint64(i + 1));
        texts.append({match.captured(1), match.captured(2)});
    }
    return texts;
}

} // namespace

class TestMessages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The header holds every text of the file, each once, in file order.
    void everyTextGenerated()
    {
        QStringList listed;
        for (const ListedText &t : listedTexts())
            listed.append(t.name);
        QStringList generated;
        for (const auto &message : common::messages::All)
            generated.append(QString::fromLatin1(message.name.data(), qsizetype(message.name.size())));
        QCOMPARE(generated, listed);
    }

    void bytes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        for (const ListedText &t : listedTexts())
            QTest::newRow(qPrintable(t.name)) << t.name << t.text;
    }

    void bytes()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QByteArray generated;
        for (const auto &message : common::messages::All) {
            if (QLatin1StringView(message.name.data(), qsizetype(message.name.size())) == name)
                generated = QByteArray(message.bytes.data(), qsizetype(message.bytes.size()));
        }
        QVERIFY2(!generated.isEmpty(), qPrintable(name + QStringLiteral(" is not generated")));
        QCOMPARE(generated, testing::qbytes(toolkit::toCp932(text)));
    }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
