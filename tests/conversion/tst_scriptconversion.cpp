// A conversion gives, line for line, what OpenCC's own command line gives for the same text,
// for every configuration, whether one piece is converted or several at once on the threads;
// lines of ASCII, blank lines and lone surrogates come through as they were.

#include "base/Errors.h"
#include "conversion/ScriptConversion.h"
#include "text/LineList.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace txtmerge;

namespace {

// Simplified, Traditional, Taiwan and Hong Kong words, Japanese forms, full-width punctuation,
// ASCII long and short, blank lines.
const QStringList sampleLines{
    QStringLiteral("第一章 鼠标和软件的信息，打印机与内存。"),
    QStringLiteral("　　「滑鼠與軟體資訊」，印表機與記憶體；計程車、的士、出租车。"),
    QString(),
    QStringLiteral("这里的头发很干净，面条也不错，后来他们发现了一个秘密。"),
    QStringLiteral("這裡的頭髮很乾淨，麵條也不錯，後來他們發現了一個祕密。"),
    QStringLiteral("A line of plain ASCII that is long enough to be copied past the converter as it "
                   "stands, without a single character that any of the conversions would change; "
                   "it goes on for more than two hundred and fifty-six bytes so that it is "
                   "handed over whole."),
    QStringLiteral("short ASCII"),
    QStringLiteral("旧字体と新字體：國學、学校、氣、気、廣島、広島。"),
    QStringLiteral("（注）“引文”……——！？「」『』"),
    QStringLiteral("香港的巴士站，冲凉，裏面，里面，著名，着急。"),
};

QStringList readLines(const QByteArray& bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList linesOf(const LineList& list)
{
    QStringList lines;
    for (qsizetype i = 0; i < list.Count(); ++i)
        lines << list[i];
    return lines;
}

} // namespace

class TestScriptConversion final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void equalsOpenCcCommandLine_data();
    void equalsOpenCcCommandLine();
    void loneSurrogatesAndNamesStay();
    void unknownConfigurationIsNamed();

private:
    QStringList referenceOf(const QString& name, const QStringList& lines);
    QTemporaryDir m_dir;
};

void TestScriptConversion::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("opencc")).isEmpty())
        QSKIP("OpenCC's command line (package opencc) is not installed");
}

// What OpenCC's command line makes of text, line by line; where no child process may be started
// (under the thread sanitizer), the conversion's own of one line at a time on the caller's
// thread, which the other runs compare with the command line.
QStringList TestScriptConversion::referenceOf(const QString& name, const QStringList& lines)
{
    if (qEnvironmentVariableIsSet("TXTMERGE_NO_CHILD_PROCESSES")) {
        ScriptConversion alone(name);
        QStringList converted;
        for (const QString& line : lines)
            converted << alone.convert(line);
        return converted;
    }
    const QByteArray text = lines.join(u'\n').toUtf8() + '\n';
    const QString input = m_dir.filePath(name + QStringLiteral(".in"));
    const QString output = m_dir.filePath(name + QStringLiteral(".out"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    file.close();
    QProcess opencc;
    opencc.start(QStringLiteral("opencc"),
                 {"-c", name + QStringLiteral(".json"), "-i", input, "-o", output});
    if (!opencc.waitForFinished(60'000) || opencc.exitCode() != 0)
        return {};
    QFile converted(output);
    if (!converted.open(QIODevice::ReadOnly))
        return {};
    return readLines(converted.readAll());
}

void TestScriptConversion::equalsOpenCcCommandLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("copies");  // of the sample, each a piece of its own
    for (const QString& name : ConversionNames()) {
        QTest::newRow(qPrintable(name + QStringLiteral(", one piece"))) << name << 1;
        QTest::newRow(qPrintable(name + QStringLiteral(", pieces at once"))) << name << 40;
    }
}

void TestScriptConversion::equalsOpenCcCommandLine()
{
    QFETCH(QString, name);
    QFETCH(int, copies);
    QStringList lines;
    for (int i = 0; i < copies; ++i)
        lines << sampleLines << QStringLiteral("第%1节").arg(i);
    const QStringList expected = referenceOf(name, lines);
    QVERIFY(!expected.isEmpty());

    // CR LF as the files of the merge have them: the line breaks are the lists', not the text's.
    std::vector<LineList> pieces(static_cast<std::size_t>(copies));
    const qsizetype perPiece = sampleLines.size() + 1;
    for (int i = 0; i < copies; ++i) {
        const QByteArray crlf = lines.mid(i * perPiece, perPiece).join(QStringLiteral("\r\n")).toUtf8();
        pieces[std::size_t(i)].AddUtf8Text(crlf.constData(), std::size_t(crlf.size()));
    }
    ScriptConversion conversion(name);
    std::vector<ScriptConversion::Ticket> tickets;
    for (LineList& piece : pieces)
        tickets.push_back(conversion.convertLater(piece));
    for (const ScriptConversion::Ticket& ticket : tickets)
        ScriptConversion::wait(ticket);

    QStringList got;
    for (const LineList& piece : pieces)
        got << linesOf(piece);
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        QVERIFY2(got[i] == expected[i],
                 qPrintable(QStringLiteral("line %1: %2 against %3").arg(i).arg(got[i], expected[i])));
    QVERIFY(got != lines || name == u"jp2t");  // something was converted
}

void TestScriptConversion::loneSurrogatesAndNamesStay()
{
    ScriptConversion conversion(QStringLiteral("s2t"));
    LineList list;
    const std::u16string text = u"软件\xD800软件\n\n\xDC00\nplain\n软件";
    list.AddText(text.data(), text.size());
    conversion.convert(list);
    QCOMPARE(linesOf(list),
             QStringList({QStringLiteral("軟件") + QChar(0xD800) + QStringLiteral("軟件"), QString(),
                          QString(QChar(0xDC00)), QStringLiteral("plain"), QStringLiteral("軟件")}));

    QCOMPARE(conversion.convert(QStringLiteral("第一章 软件.txt")), QStringLiteral("第一章 軟件.txt"));
    QCOMPARE(conversion.convert(QStringLiteral("plain.txt")), QStringLiteral("plain.txt"));
    const QString lone = QStringLiteral("软件") + QChar(0xD800);
    QCOMPARE(conversion.convert(lone), lone);
}

void TestScriptConversion::unknownConfigurationIsNamed()
{
    try {
        ScriptConversion conversion(QStringLiteral("x2y"));
        QFAIL("a conversion was made of a configuration that is not there");
    } catch (const EFOpenError& error) {
        QVERIFY2(error.Message().contains(QLatin1String("x2y.json")), qPrintable(error.Message()));
    }
}

QTEST_GUILESS_MAIN(TestScriptConversion)
#include "tst_scriptconversion.moc"
