// Rules files as users pass them around: legado's replace-rule JSON, read through the guarded
// reader; every broken or hostile one refused with its name and the place, the presets named
// like files and never taken over by a file of that name.

#include "rules/CleanupRules.h"
#include "rules/ReplaceRuleFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace txtmerge;

// Follows a rule file along its way: ParseReplaceRules reads the JSON, ReadReplaceRules finds the
// file or preset and reads that, and CleanupRules::compile checks the patterns and replacements.
// Errors are compared word for word, since they are what tells users where their file is wrong, so
// a change of wording has to be made here too.
class TestReplaceRuleFile final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readsLegadoFields();
    void writtenRulesReadBackTheSame();
    void malformedFilesNameThePlace_data();
    void malformedFilesNameThePlace();
    void rulesThatCannotWorkAreRefused_data();
    void rulesThatCannotWorkAreRefused();
    void rulesThatCouldOnlyHarmAreLeftOutWithAWarning();
    void hostileFilesAreRefusedAtOnce_data();
    void hostileFilesAreRefusedAtOnce();
    void aNameThatIsNotUtf8IsReadAndShown();
    void presetsWinOnlyForTheirBareNames();

private:
    // All the files made here lie in one temporary folder that the tests share and that is removed
    // with this object. Names must therefore differ from test to test.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestReplaceRuleFile::initTestCase()
{
    // Qt Test runs this slot before the others and skips them all if it fails, so they may count
    // on the folder.
    QVERIFY(m_dir.isValid());
}

// A rule exported by legado, with the fields it adds (id, …) and nulls, and a single object.
void TestReplaceRuleFile::readsLegadoFields()
{
    // In a raw string the backslashes reach the JSON as typed: "\\d" there is one backslash and a
    // d once read, the \d+ checked below.
    const QByteArray exported = R"j([
  {"id": 1683000000000, "name": "去广告", "group": null, "pattern": "广告\\d+",
   "replacement": "", "scope": "", "scopeTitle": true, "scopeContent": false,
   "excludeScope": null, "isEnabled": false, "isRegex": true, "timeoutMillisecond": 3000,
   "order": -2},
  {"pattern": "只有样式"}
])j";
    QString error;
    const auto rules = ParseReplaceRules(exported, "x.json", error);
    QVERIFY2(rules, qPrintable(error));
    QCOMPARE(rules->size(), 2u);
    const ReplaceRule& first = (*rules)[0];
    QCOMPARE(first.name, "去广告");
    QCOMPARE(first.pattern, R"(广告\d+)");
    QVERIFY(first.scopeTitle && !first.scopeContent && !first.isEnabled && first.isRegex);
    QCOMPARE(first.order, -2);
    QCOMPARE(first.place(), "rule 1 (去广告) at line 2 of 'x.json'");
    const ReplaceRule& second = (*rules)[1]; // legado's defaults
    QVERIFY(second.isRegex && second.isEnabled && second.scopeContent && !second.scopeTitle);
    QCOMPARE(second.line, 6);

    // A byte order mark in front is skipped, and one object without brackets is read as a list of
    // one.
    const auto single = ParseReplaceRules("\xEF\xBB\xBF{\"pattern\": \"a\", \"isRegex\": false}",
                                          "one.json", error);
    QVERIFY2(single && single->size() == 1 && !single->front().isRegex, qPrintable(error));
}

// What the window exports: every field kept, text that JSON must escape too, in the rules' order
// whatever their "order".
void TestReplaceRuleFile::writtenRulesReadBackTheSame()
{
    // Each field set here differs from its default, so one that the writer forgot would come back
    // as the default and fail the comparison.
    ReplaceRule quoted;
    quoted.name = "引号\"与\\";
    quoted.group = "组";
    quoted.pattern = R"((?m)^\s*“.+”$)";
    quoted.replacement = "$1\n";
    quoted.scopeTitle = true;
    quoted.scopeContent = false;
    quoted.scope = "某书";
    quoted.excludeScope = "别书";
    quoted.isEnabled = false;
    quoted.order = 7;
    quoted.timeoutMillisecond = 500;
    ReplaceRule plain;
    plain.name = "ＵＵ看書";
    plain.pattern = "ｗｗw.ｕukanshu.ｃom";
    plain.isRegex = false;
    // Lower than the first rule's 7 though this rule comes second: anything sorted by "order" on
    // the way would come back swapped.
    plain.order = -3;
    const std::vector<ReplaceRule> written{quoted, plain};
    QString error;
    std::optional<std::vector<ReplaceRule>> read =
        ParseReplaceRules(ReplaceRulesJson(written), "out.json", error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        ReplaceRule back = (*read)[i];
        // Where a rule was read is filled in by the reader and not by the rule's author. File and
        // number are checked here and then cleared with the line, so that == compares only what
        // was written.
        QCOMPARE(back.file, "out.json");
        QCOMPARE(back.number, int(i + 1));
        back.file.clear();
        back.number = back.line = 0;
        QVERIFY2(back == written[i], qPrintable(written[i].name));
    }
}

void TestReplaceRuleFile::malformedFilesNameThePlace_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    // Input of no bytes at all is an error, not an empty list of rules.
    QTest::newRow("empty") << QByteArray() << "'f.json': line 1, column 1: illegal value";
    QTest::newRow("a missing comma, on its line and column")
        << QByteArray("[\n  {\"pattern\": \"甲\"\n   \"name\": \"x\"}]")
        << "'f.json': line 3, column 5: unterminated object";
    // The input is 16 bytes long, so column 17 is the place just past its end.
    QTest::newRow("cut short") << QByteArray("[{\"pattern\": \"a\"")
                               << "'f.json': line 1, column 17: unterminated string";
    // Column 15 is the first byte after the opening quote, the one that cannot start a character.
    QTest::newRow("not UTF-8") << QByteArray("[{\"pattern\": \"\xB0\xA1\"}]")
                               << "'f.json': line 1, column 15: invalid UTF8 string";
    // The first rule is good, yet nothing is returned: one bad entry refuses the whole file.
    QTest::newRow("not an object")
        << QByteArray("[{\"pattern\": \"a\"},\n\"b\"]")
        << "'f.json': rule 2 at line 1: not an object of a rule's fields";
    QTest::newRow("a pattern that is no text")
        << QByteArray("[\n{\"pattern\": 5}]")
        << "'f.json': rule 1 at line 2: \"pattern\" is not text";
    // The text "true" is not taken for the flag true.
    QTest::newRow("a flag that is no flag")
        << QByteArray("[{\"pattern\": \"a\", \"isRegex\": \"true\"}]")
        << "'f.json': rule 1 at line 1: \"isRegex\" is not true or false";
    // 1.5 is refused, not rounded.
    QTest::newRow("an order that is no whole number")
        << QByteArray("[{\"pattern\": \"a\", \"order\": 1.5}]")
        << "'f.json': rule 1 at line 1: \"order\" is not a whole number";
}

void TestReplaceRuleFile::malformedFilesNameThePlace()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QString reported;
    QVERIFY(!ParseReplaceRules(json, "f.json", reported));
    QCOMPARE(reported, error);
}

void TestReplaceRuleFile::rulesThatCannotWorkAreRefused_data()
{
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<QString>("error");
    // The pattern is five characters long, so offset 5 is its end, where the parenthesis is still
    // open.
    QTest::newRow("a pattern ICU cannot read")
        << QByteArray(R"j({"name": "坏", "pattern": "第(.+章"})j")
        << "rule 1 (坏) at line 1 of 'f.json': the pattern: U_REGEX_MISMATCHED_PAREN at offset 5";
    // (\\d+) is the only group, so $1 would do and $2 names nothing.
    QTest::newRow("a replacement naming a group the pattern has not")
        << QByteArray(R"j({"pattern": "第(\\d+)章", "replacement": "$2"})j")
        << "rule 1 at line 1 of 'f.json': the replacement names group $2, and the pattern has 1";
    QTest::newRow("a named group the pattern has not")
        << QByteArray(R"j({"pattern": "(?<n>a)", "replacement": "${m}"})j")
        << "rule 1 at line 1 of 'f.json': the replacement names a group the pattern has not: "
           "${m}";
    // The doubled backslash is for C++: the message shows \$, which is what a user has to write
    // for a dollar sign.
    QTest::newRow("a dollar that names nothing")
        << QByteArray(R"j({"pattern": "元", "replacement": "$"})j")
        << "rule 1 at line 1 of 'f.json': '$' in the replacement names no group (\\$ is a '$')";
}

void TestReplaceRuleFile::rulesThatCannotWorkAreRefused()
{
    QFETCH(QByteArray, rule);
    QFETCH(QString, error);
    QString reported;
    QStringList warnings;
    const auto rules = ParseReplaceRules(rule, "f.json", reported);
    // Reading succeeds, as the fields are all of the right kind. Only compile looks into the
    // pattern and the replacement, so these errors come from there.
    QVERIFY(rules);
    QVERIFY(!CleanupRules::compile({*rules}, reported, warnings));
    QCOMPARE(reported, error);
    // The same rule disabled is not compiled at all.
    std::vector<ReplaceRule> disabled = *rules;
    disabled.front().isEnabled = false;
    // This lets users keep a rule that does not work in their file, as long as it is off.
    QVERIFY(CleanupRules::compile({disabled}, reported, warnings));
}

// As legado does, a rule with no pattern, or whose regular expression ends in '|', would match
// everywhere: it is left out, and said so; so is a plain pattern of white space only.
void TestReplaceRuleFile::rulesThatCouldOnlyHarmAreLeftOutWithAWarning()
{
    QString error;
    const auto rules = ParseReplaceRules(R"j([{"pattern": ""}, {"pattern": "广告|"},
        {"pattern": "广告\\|"}, {"pattern": " 　", "isRegex": false}, {"pattern": "留下"}])j",
                                         "f.json", error);
    QVERIFY(rules);
    QStringList warnings;
    const auto compiled = CleanupRules::compile({*rules}, error, warnings);
    QVERIFY2(compiled, qPrintable(error));
    // Only the third and fifth rules are left. Leaving rules out is no error: compile still
    // succeeds.
    QCOMPARE(compiled->rules().size(), 2u);
    // The warnings keep the numbers the rules have in the file, 1, 2 and 4, not their places among
    // those kept.
    QCOMPARE(warnings, (QStringList{
                           "rule 1 at line 1 of 'f.json': empty pattern, left out",
                           "rule 2 at line 1 of 'f.json': the pattern ends in '|' and matches "
                           "everywhere, left out",
                           "rule 4 at line 2 of 'f.json': a pattern of white space only, left out",
                       }));
}

void TestReplaceRuleFile::hostileFilesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a FIFO") << "fifo"
                            << "Not a regular file";
    QTest::newRow("a link to /dev/zero") << "zero"
                                         << "Not a regular file";
    QTest::newRow("a folder") << "folder"
                              << "Not a regular file";
    // The size here goes with mostRuleFileBytes, which the test exceeds by a single byte.
    QTest::newRow("huge") << "huge"
                          << "Larger than 4 MiB";
    QTest::newRow("missing") << "missing"
                             << "No such file or directory";
}

void TestReplaceRuleFile::hostileFilesAreRefusedAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString name = path(kind + ".json");
    // Makes what the row names; for "missing" nothing is made. Opening a FIFO for reading normally
    // waits for a writer, and /dev/zero has no end, so a reader that did not look at the kind of
    // file first would hang here. The huge file is written small and then stretched by truncate,
    // which takes next to no disk space.
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    else if (kind == "zero")
        QVERIFY(QFile::link("/dev/zero", name));
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(name));
    else if (kind == "huge")
        QCOMPARE(::truncate((writeBytes(name, "[]"), QFile::encodeName(name)).constData(),
                            off_t(mostRuleFileBytes + 1)),
                 0);
    QElapsedTimer timer;
    timer.start();
    QString error;
    QVERIFY(!ReadReplaceRules(QFile::encodeName(name), error));
    // Refused at once, not after reading for a while: the time would show it.
    QVERIFY(timer.elapsed() < 5'000);
    // For the link the message gives the link's own path, the one the user passed, and not
    // /dev/zero.
    QCOMPARE(error, QStringLiteral("'%1': %2").arg(name, reason));
}

void TestReplaceRuleFile::aNameThatIsNotUtf8IsReadAndShown()
{
    // B0 A1 is not valid UTF-8, so the name is put together from bytes and stays a QByteArray;
    // going through a QString could lose them.
    const QByteArray name = QFile::encodeName(m_dir.path()) + "/\xB0\xA1.json";
    // Cut short on purpose: the name is shown only in an error. The text is 34 bytes long, which
    // puts the error at column 35.
    QVERIFY(writeNative(name, "[{\"pattern\": \"a\", \"replacement\": \""));
    QString error;
    QVERIFY(!ReadReplaceRules(name, error));
    // The name must begin with its folder and hold no U+FFFD, which would show that its bytes had
    // been lost in the conversion.
    QVERIFY2(error.startsWith(QStringLiteral("'%1/").arg(m_dir.path())) &&
                 !error.contains(QChar::ReplacementCharacter) &&
                 error.endsWith("': line 1, column 35: unterminated string"),
             qPrintable(error));
    // The same name with whole contents now, to show that such a file is also read and not just
    // named.
    QVERIFY(writeNative(name, R"j([{"pattern": "a"}])j"));
    QVERIFY2(ReadReplaceRules(name, error), qPrintable(error));
    QCOMPARE(::unlink(name.constData()), 0); // QTemporaryDir cannot name it
}

// A file named like a preset, planted in the working folder, is no preset: the bare name is the
// preset's, and ./watermarks (or any path) the file's.
void TestReplaceRuleFile::presetsWinOnlyForTheirBareNames()
{
    QCOMPARE(CleanupPresetNames(), (QStringList{"title-suffixes", "watermarks"}));
    // The working folder belongs to the whole process and not to this test, so it is kept here and
    // put back at the end.
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // Holds a single rule, which tells it from the presets: each of those must have more than one.
    writeBytes(path("watermarks"), R"j([{"name": "planted", "pattern": "x"}])j");
    QString error;
    QStringList warnings;
    for (const QString& preset : CleanupPresetNames()) {
        const auto rules = ReadReplaceRules(preset.toUtf8(), error);
        QVERIFY2(rules && rules->size() > 1, qPrintable(error));
        // The file named in the rule is the preset's bare name, as any error in it would show it.
        QCOMPARE(rules->front().file, preset);
        // The presets must compile with no warning either, so none of their rules may be left out
        // as empty or matching everywhere.
        QVERIFY2(CleanupRules::compile({*rules}, error, warnings), qPrintable(error));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
    // The same file as the bare name would point to in this folder; the "./" alone makes it a
    // path.
    const auto planted = ReadReplaceRules("./watermarks", error);
    QVERIFY2(planted && planted->size() == 1 && planted->front().name == "planted",
             qPrintable(error));
    QVERIFY(QDir::setCurrent(working));
}

QTEST_GUILESS_MAIN(TestReplaceRuleFile)
#include "tst_replacerulefile.moc"
