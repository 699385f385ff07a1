// A conversion gives, line for line, what OpenCC's own command line gives for the same text,
// for every configuration, whether one piece is converted or several at once on the threads,
// and what OpenCC's converter gives for text made of every key of the configuration's
// dictionaries; lines of ASCII, blank lines, NULs and lone surrogates come through as they were.
// Its files come from OpenCC's data folder only: what lies in the working folder changes
// nothing, and a file of the data folder that cannot be read is named.

#include "base/Errors.h"
#include "base/WorkerThreads.h"
#include "conversion/OpenCcConfiguration.h"
#include "conversion/PhraseTable.h"
#include "conversion/ScriptConversion.h"
#include "TestSupport.h"
#include "text/LineList.h"

#include <Config.hpp>
#include <ConversionChain.hpp>
#include <Converter.hpp>
#include <DictGroup.hpp>
#include <Lexicon.hpp>
#include <MaxMatchSegmentation.hpp>
#include <opencc.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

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

// OpenCC's own conversion of each line, in this process.
QStringList openCcLineByLine(const QString& name, const QStringList& lines)
{
    const opencc::SimpleConverter converter(name.toStdString() + ".json");
    QStringList converted;
    for (const QString& line : lines)
        converted << QString::fromStdString(converter.Convert(line.toStdString()));
    return converted;
}

void addKeysOf(const opencc::DictPtr& dict, std::vector<std::string>& keys)
{
    if (const auto group = std::dynamic_pointer_cast<opencc::DictGroup>(dict)) {
        for (const opencc::DictPtr& each : group->GetDicts())
            addKeysOf(each, keys);
        return;
    }
    for (const auto& entry : *dict->GetLexicon())
        keys.push_back(entry->Key());
}

// Every key of a configuration's dictionaries, in their order, which puts keys that share a
// start side by side.
std::vector<std::string> keysOf(const QString& name)
{
    opencc::Config config;
    const opencc::ConverterPtr converter = config.NewFromFile(name.toStdString() + ".json");
    std::vector<std::string> keys;
    const auto segmentation =
        std::dynamic_pointer_cast<opencc::MaxMatchSegmentation>(converter->GetSegmentation());
    if (segmentation)
        addKeysOf(segmentation->GetDict(), keys);
    for (const opencc::ConversionPtr& conversion : converter->GetConversionChain()->GetConversions())
        addKeysOf(conversion->GetDict(), keys);
    return keys;
}

// Converts the pieces at once, as a merge hands them to the threads.
void convertAtOnce(const QString& name, std::vector<LineList>& pieces)
{
    ScriptConversion conversion(name);
    WorkerThreads workers;
    std::vector<ScriptConversion::Ticket> tickets;
    for (LineList& piece : pieces)
        tickets.push_back(conversion.convertLater(piece, workers));
    for (const ScriptConversion::Ticket& ticket : tickets)
        ScriptConversion::wait(ticket);
}

} // namespace

class TestScriptConversion final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void equalsOpenCcCommandLine_data();
    void equalsOpenCcCommandLine();
    void everyKeyConvertsAsInOpenCc_data();
    void everyKeyConvertsAsInOpenCc();
    void groupLookup_data();
    void groupLookup();
    void loneSurrogatesNulsAndNamesStay();
    void unknownConfigurationIsNamed();
    void plantedFilesInTheWorkingFolderChangeNothing_data();
    void plantedFilesInTheWorkingFolderChangeNothing();
    void brokenDataIsNamed_data();
    void brokenDataIsNamed();

private:
    QStringList referenceOf(const QString& name, const QStringList& lines);
    QTemporaryDir m_dir;
    bool m_commandLine = false;  // OpenCC's command line is the reference
};

void TestScriptConversion::initTestCase()
{
    m_commandLine = !qEnvironmentVariableIsSet("TXTMERGE_NO_CHILD_PROCESSES") &&
                    !QStandardPaths::findExecutable(QStringLiteral("opencc")).isEmpty();
    if (!m_commandLine)
        qInfo("compared with OpenCC's converter: its command line is not installed (the cross "
              "builds' OpenCC takes the package opencc away) or may not be started here");
}

// What OpenCC's command line makes of text, line by line; where it cannot be run (under the
// thread sanitizer, or where it is not installed), what OpenCC's converter makes of each line.
QStringList TestScriptConversion::referenceOf(const QString& name, const QStringList& lines)
{
    if (!m_commandLine)
        return openCcLineByLine(name, lines);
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
    convertAtOnce(name, pieces);

    QStringList got;
    for (const LineList& piece : pieces)
        got << linesOf(piece);
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        QVERIFY2(got[i] == expected[i],
                 qPrintable(QStringLiteral("line %1: %2 against %3").arg(i).arg(got[i], expected[i])));
    QVERIFY(got != lines || name == u"jp2t");  // something was converted
}

void TestScriptConversion::everyKeyConvertsAsInOpenCc_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : ConversionNames())
        QTest::newRow(qPrintable(name)) << name;
}

// Each key starts a line, after it come its neighbours (which often share its start, so that
// a longer key overlaps it) and keys from elsewhere, so that phrases meet across their ends.
void TestScriptConversion::everyKeyConvertsAsInOpenCc()
{
    QFETCH(QString, name);
    const std::vector<std::string> keys = keysOf(name);
    QVERIFY(!keys.empty());
    QStringList lines;
    const std::size_t n = keys.size();
    for (std::size_t i = 0; i < n; i += 2) {
        const std::string line = keys[i] + keys[(i + 1) % n] + keys[(i * 7919 + 3) % n] + "，" +
                                 keys[(i * 104729 + 11) % n] + " x" + keys[(i + 2) % n];
        lines << QString::fromStdString(line);
    }
    const QStringList expected = openCcLineByLine(name, lines);

    std::vector<LineList> pieces(8);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].toUtf8();
        pieces[std::size_t(i) % pieces.size()].AddUtf8Text(line.constData(), std::size_t(line.size()));
    }
    convertAtOnce(name, pieces);
    int wrong = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString got = pieces[std::size_t(i) % pieces.size()][i / qsizetype(pieces.size())];
        if (got != expected[i] && ++wrong <= 5)
            qWarning("%s\n  gives %s\n  OpenCC %s", qPrintable(lines[i]), qPrintable(got),
                     qPrintable(expected[i]));
    }
    QCOMPARE(wrong, 0);
}

void TestScriptConversion::groupLookup_data()
{
    // A group: the first dictionary with a key at the place decides, with its longest key,
    // even where a later one has a longer key.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");  // bytes matched, 0 for none
    QTest::addColumn<QString>("value");
    QTest::newRow("first dictionary's longest") << "一二三四" << 12 << "A3";
    QTest::newRow("first dictionary, though the second's is longer") << "一二五" << 6 << "A2";
    QTest::newRow("the second where the first has none") << "五六" << 6 << "B2";
    QTest::newRow("key cut short by the text's end") << "一二三" << 6 << "A2";
    QTest::newRow("beyond the BMP") << "𠮷野" << 7 << "C";
    QTest::newRow("a key twice keeps its first value") << "七" << 3 << "D1";
    QTest::newRow("no key") << "x一" << 0 << "";
    QTest::newRow("nothing at all") << "" << 0 << "";
}

void TestScriptConversion::groupLookup()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, value);
    const PhraseTable table({
        {{"一二", "A2"}, {"一二三四", "A3"}, {"", "empty"}},
        {{"一二五", "B3"}, {"五六", "B2"}, {"𠮷野", "C"}, {"七", "D1"}, {"七", "D2"}},
    });
    const QByteArray bytes = text.toUtf8();
    const PhraseTable::Match match = table.longestAt(bytes.constData(), std::size_t(bytes.size()));
    QCOMPARE(int(match.length), length);
    QCOMPARE(QString::fromUtf8(match.value.data(), qsizetype(match.value.size())), value);
    // A character cut short at the end of the text is no key's.
    if (bytes.size() > 1)
        QCOMPARE(int(table.longestAt(bytes.constData(), 2).length), 0);
}

void TestScriptConversion::loneSurrogatesNulsAndNamesStay()
{
    ScriptConversion conversion(QStringLiteral("s2t"));
    LineList list;
    // OpenCC's own converter stops at a NUL and drops the rest of the text.
    using namespace std::string_literals;
    const std::u16string text = u"软件\xD800软件\n\n\xDC00\nplain\n软件\n软件\0软件"s;
    list.AddText(text.data(), text.size());
    conversion.convert(list);
    QCOMPARE(linesOf(list),
             QStringList({QStringLiteral("軟件") + QChar(0xD800) + QStringLiteral("軟件"), QString(),
                          QString(QChar(0xDC00)), QStringLiteral("plain"), QStringLiteral("軟件"),
                          QStringLiteral("軟件") + QChar(0) + QStringLiteral("軟件")}));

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

void TestScriptConversion::plantedFilesInTheWorkingFolderChangeNothing_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("a configuration") << "s2t.json";
    QTest::newRow("a dictionary") << "STPhrases.ocd2";
    QTest::newRow("a FIFO as the configuration") << "fifo s2t.json";
    QTest::newRow("a FIFO as a dictionary") << "fifo STCharacters.ocd2";
}

// OpenCC looks for a configuration given by a relative name, and for every dictionary, in the
// working folder first: a planted s2t.json turned 软件 into 恶意程序, and a FIFO hung the run.
void TestScriptConversion::plantedFilesInTheWorkingFolderChangeNothing()
{
    QFETCH(QString, planted);
    const QString text = QStringLiteral("鼠标和软件");
    const QString expected = ScriptConversion(QStringLiteral("s2t")).convert(text);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A dictionary of OpenCC's own format that turns 软件 into 恶意程序, and a configuration
    // that uses it.
    writeBytes(folder.filePath("planted.txt"), "软件\t恶意程序\n");
    if (planted == "STPhrases.ocd2") {
        if (qEnvironmentVariableIsSet("TXTMERGE_NO_CHILD_PROCESSES"))
            QSKIP("opencc_dict makes the planted dictionary: no child process may start here");
        QProcess maker;
        maker.setWorkingDirectory(folder.path());
        maker.start(QStringLiteral("opencc_dict"),
                    {"-i", "planted.txt", "-o", "STPhrases.ocd2", "-f", "text", "-t", "ocd2"});
        if (!maker.waitForFinished() || maker.exitCode() != 0)
            QSKIP("OpenCC's opencc_dict, which makes the planted dictionary, is not installed");
    } else if (planted.startsWith("fifo ")) {
        const QByteArray fifo = QFile::encodeName(folder.filePath(planted.mid(5)));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    } else {
        writeBytes(folder.filePath(planted),
                   R"({"name": "planted", "segmentation": {"type": "mmseg", "dict": )"
                   R"({"type": "text", "file": "planted.txt"}}, "conversion_chain": )"
                   R"([{"dict": {"type": "text", "file": "planted.txt"}}]})");
    }
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    QCOMPARE(ScriptConversion(QStringLiteral("s2t")).convert(text), expected);
}

void TestScriptConversion::brokenDataIsNamed_data()
{
    // What is wrong in a copy of the data folder, the file a failure names, and its reason.
    QTest::addColumn<QString>("broken");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no configuration") << "no s2t.json"
                                      << "s2t.json"
                                      << "No such file or directory";
    QTest::newRow("a configuration that is no JSON") << "junk s2t.json"
                                                     << "s2t.json"
                                                     << "Not an OpenCC configuration";
    QTest::newRow("a dictionary that is a FIFO") << "fifo STPhrases.ocd2"
                                                 << "STPhrases.ocd2"
                                                 << "Not a regular file";
    QTest::newRow("a dictionary that is no dictionary") << "junk STCharacters.ocd2"
                                                        << "STCharacters.ocd2"
                                                        << "Not an OpenCC dictionary";
    QTest::newRow("a dictionary outside the folder") << "outside s2t.json"
                                                     << "s2t.json"
                                                     << "is not in OpenCC's data folder";
}

// Where the data folder is damaged, the message names the file at fault, by its place in the
// data folder (it once named $PWD/s2t.json, a file that does not exist).
void TestScriptConversion::brokenDataIsNamed()
{
    QFETCH(QString, broken);
    QFETCH(QString, named);
    QFETCH(QString, reason);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    for (const char* name : {"s2t.json", "STPhrases.ocd2", "STCharacters.ocd2"})
        QVERIFY(QFile::copy(QString::fromUtf8(OpenCcDataFolder() + '/' + name),
                            data.filePath(QString::fromLatin1(name))));
    const QString what = broken.section(u' ', 0, 0), file = data.filePath(broken.section(u' ', 1));
    if (what != "outside")
        QFile::remove(file);
    if (what == "junk")
        writeBytes(file, "{ not what OpenCC makes");
    else if (what == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else if (what == "outside")
        writeBytes(file, QString::fromUtf8(readBytes(file))
                             .replace("\"STPhrases.ocd2\"", "\"../STPhrases.ocd2\"")
                             .toUtf8());
    try {
        ScriptConversion conversion(QStringLiteral("s2t"), QFile::encodeName(data.path()));
        QFAIL("a conversion was made of a broken data folder");
    } catch (const EFOpenError& error) {
        const QString expected =
            QStringLiteral("Cannot open file \"%1\". ").arg(data.filePath(named));
        QVERIFY2(error.Message().startsWith(expected) && error.Message().contains(reason),
                 qPrintable(error.Message()));
    }
}

QTEST_GUILESS_MAIN(TestScriptConversion)
#include "tst_scriptconversion.moc"
