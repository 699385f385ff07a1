// Which lines are headings, what they are and at which level, by the shipped rules and by the
// rules files readers share (legado's): a table of heading lines and body lines, the choice of a
// rule for a book, the files' faults, and patterns built to backtrack.

#include "rules/HeadingFinder.h"
#include "rules/HeadingPrefilter.h"
#include "rules/HeadingRuleSet.h"
#include "rules/HeadingRulesFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace txtmerge;

// Checks how lines of text are judged to be headings, from the rules' JSON through their compiled
// patterns to the kind and level each heading gets. Qt Test runs the private slots, feeding a test
// the rows of its slot of the same name ending in _data, where it has one. The class holds no
// fields, so each test builds the rule sets it needs. Most go through FindHeadings on a list of
// lines; the backtracking test drives a HeadingFinder by hand, which needs every sample first,
// then choose, then headingOf. Two tests against legado's file skip themselves when the
// environment names none.
class TestHeadingRules final : public QObject
{
    Q_OBJECT
private slots:
    void shippedRulesTellHeadingsFromBody_data();
    void shippedRulesTellHeadingsFromBody();
    void shippedExamplesAreTheirRulesHeadings();
    void legadoRulesTellHeadingsFromBody_data();
    void legadoRulesTellHeadingsFromBody();
    void everyLegadoRuleCompilesOrIsNamed();
    void neededTextsComeFromThePattern_data();
    void neededTextsComeFromThePattern();
    void neededTextsLetEveryExampleBy();
    void levelsComeFromKinds_data();
    void levelsComeFromKinds();
    void theRuleFindingMostIsChosen();
    void malformedRulesAreNamedWithTheirPlace_data();
    void malformedRulesAreNamedWithTheirPlace();
    void rulesFileKeepsDisabledRulesAndReadsBack();
    void backtrackingRuleEndsWithinItsLimit();
    void exclusionsKeepLinesOut();
};

namespace {

// Gives the short form the tables compare with, such as "volume 1": the kind's name, a blank and
// the level.
QString kindAndLevel(const Heading& heading)
{
    return HeadingKindName(heading.kind) + u' ' + QString::number(heading.level);
}

// The rule a line alone is found by, and what it is: "-" for a body line.
QString verdictOf(const QString& line, const HeadingRuleSet& rules)
{
    // The line is a whole text here, so no neighbour can change its kind or level. That is why a
    // section alone is told as a chapter, and why the verdicts in both tables stand at level 1.
    const FoundHeadings found = FindHeadings({line}, rules);
    if (found.headings.empty())
        return QStringLiteral("-");
    // One line yields one heading at most in these tables, so the first is the verdict; each entry
    // pairs the line's place with its heading.
    return found.rule + QStringLiteral(": ") + kindAndLevel(found.headings.front().second);
}

// Reads the rules file named by TXTMERGE_LEGADO_TOC_RULES. Gives nothing both when the variable is
// unset or empty and when the file cannot be read as rules, so a caller must test the result
// before using it; only the second case leaves a warning in the test's log.
std::optional<HeadingRuleSet> legadoRules(QStringList* skipped = nullptr)
{
    const QByteArray path = qgetenv("TXTMERGE_LEGADO_TOC_RULES");
    if (path.isEmpty())
        return std::nullopt;
    QString error;
    QStringList skippedHere;
    std::optional<HeadingRuleSet> rules = ReadHeadingRulesFile(path, error, skippedHere);
    if (!rules)
        qWarning("%s", qPrintable(error));
    // Handed over even when the reading failed, so the caller's list always replaces what it held
    // before, unless no path was given at all.
    if (skipped)
        *skipped = skippedHere;
    return rules;
}

} // namespace

void TestHeadingRules::shippedRulesTellHeadingsFromBody_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("verdict");
    // The first shipped rule's name with the separator verdictOf puts after it, so that a row only
    // adds the kind and level. Renaming the rule in the shipped file means changing this text, and
    // the bare name in the tests further down.
    const QString main = QStringLiteral("第N章 卷N 序章: ");
    // Headings, each by the first shipped rule that finds it.
    QTest::newRow("第N章") << "第十二章 风起云涌" << main + "chapter 1";
    QTest::newRow("indented, no blank after") << "　　第12章风起" << main + "chapter 1";
    QTest::newRow("Traditional, 萬") << "第一萬零三回 歸來" << main + "chapter 1";
    QTest::newRow("full-width digits") << "第１２话" << main + "chapter 1";
    QTest::newRow("volume 第N卷") << "第三卷 北境" << main + "volume 1";
    QTest::newRow("volume 第N部") << "第二部 归途" << main + "volume 1";
    QTest::newRow("volume 卷N") << "卷五 开源盛世" << main + "volume 1";
    // A line with both a volume and a chapter number counts as the chapter. It stays at level 1,
    // because no line of its own tells the volume.
    QTest::newRow("volume with its chapter") << "第一卷 第三章 夜" << main + "chapter 1";
    QTest::newRow("section 第N节, no chapters") << "第二节 校场" << main + "chapter 1";
    QTest::newRow("正文 第N章") << "正文 第一章 开端" << main + "chapter 1";
    QTest::newRow("楔子") << "楔子" << main + "chapter 1";
    QTest::newRow("番外 with a title") << "番外 春日" << main + "chapter 1";
    QTest::newRow("後記") << "後記" << main + "chapter 1";
    // A closing bracket does not make the line a sentence. The row ending with ！” below is the
    // other side of this: there the stop before the closing quote does.
    QTest::newRow("heading ending in a closing bracket") << "第3章 「约定」" << main + "chapter 1";
    QTest::newRow("Chapter N") << "Chapter 7: The Storm"
                               << "Chapter N, Part N, Book N: chapter 1";
    QTest::newRow("CHAPTER roman") << "CHAPTER XII"
                                   << "Chapter N, Part N, Book N: chapter 1";
    QTest::newRow("Book II") << "Book II"
                             << "Chapter N, Part N, Book N: volume 1";
    QTest::newRow("Episode word") << "Episode Three"
                                  << "Chapter N, Part N, Book N: chapter 1";
    QTest::newRow("1、标题") << "1、这个就是标题"
                             << "1、标题: chapter 1";
    QTest::newRow("12．标题") << "12．风雪夜归人"
                              << "1、标题: chapter 1";
    QTest::newRow("一、标题") << "一、少年"
                              << "一、标题: chapter 1";
    QTest::newRow("【第一章】") << "【第一章】初入江湖"
                                << "【第一章】标题: chapter 1";
    QTest::newRow("［第1章 …") << "［第1章 后面的符号可以没有"
                               << "【第一章】标题: chapter 1";
    QTest::newRow("☆、标题") << "☆、晋江作者最喜欢的格式"
                             << "☆、标题: chapter 1";
    QTest::newRow("a number alone") << "  12  "
                                    << "数字（独占一行）: chapter 1";
    QTest::newRow("a Chinese number alone") << "一百七十"
                                            << "数字（独占一行）: chapter 1";
    QTest::newRow("正文 标题") << "正文 我奶常山赵子龙"
                               << "正文 标题: chapter 1";
    // Body lines.
    QTest::newRow("第三部分 in a sentence") << "第三部分的内容很多，需要仔细阅读。"
                                            << "-";
    QTest::newRow("第九部队") << "第九部队出发了。"
                              << "-";
    // The same words without the final 。, so that the row shows 部队 itself being refused; with the
    // stop alone tested, a rule against sentences would be enough to pass.
    QTest::newRow("第九部队, no stop") << "第九部队出发了"
                                       << "-";
    QTest::newRow("部门") << "第二部门的人"
                          << "-";
    QTest::newRow("集合") << "第三集合点到了"
                          << "-";
    QTest::newRow("节课") << "第一节课是数学"
                          << "-";
    QTest::newRow("回合") << "第三回合开始"
                          << "-";
    QTest::newRow("a heading form ending as a sentence") << "第一章就这么写完了。"
                                                         << "-";
    QTest::newRow("ending with ！”") << "第一回他说：“走！”"
                                     << "-";
    // 31 characters after the blank are already too many for a title. The row depends on that
    // number: the limit cannot be raised to 31 or more without changing it.
    QTest::newRow("too long after the number") << "第一章 " + QString(31, u'长') << "-";
    QTest::newRow("第 not at the start") << "他读完了第一章"
                                         << "-";
    QTest::newRow("第一次") << "第一次见面"
                            << "-";
    // 卷 opens both a volume such as 卷五 and ordinary prose, so it must be followed by a number to
    // count.
    QTest::newRow("卷 as a verb") << "卷起千堆雪"
                                  << "-";
    // Digits followed by a colon or a point open many body lines, so the numbered rules must tell
    // 12:30 and 3.14 from 12．风雪夜归人 by the separator and what follows it.
    QTest::newRow("a time") << "12:30 我们出发"
                            << "-";
    QTest::newRow("a decimal") << "3.14是圆周率"
                               << "-";
    QTest::newRow("numbered sentence") << "1、首先要准备好材料。"
                                       << "-";
    QTest::newRow("English sentence") << "Part 2 of the plan was simple."
                                      << "-";
    QTest::newRow("Chapter as a word") << "Chapters are long"
                                       << "-";
    QTest::newRow("quoted speech") << "「你好」"
                                   << "-";
    QTest::newRow("after a sentence, 后来") << "后来他走了"
                                            << "-";
    QTest::newRow("尾声 in a sentence") << "尾声渐渐低了下去。"
                                        << "-";
}

void TestHeadingRules::shippedRulesTellHeadingsFromBody()
{
    QFETCH(QString, line);
    QFETCH(QString, verdict);
    QCOMPARE(verdictOf(line, HeadingRuleSet::shipped()), verdict);
}

// Each shipped rule finds every line of its example on its own, and its openings let them by:
// the shipped file is also the users' example of a rules file.
void TestHeadingRules::shippedExamplesAreTheirRulesHeadings()
{
    const QJsonArray shipped = QJsonDocument::fromJson(HeadingRuleSet::shippedJson()).array();
    QVERIFY(shipped.size() >= 8);
    for (const QJsonValue& value : shipped) {
        const QJsonObject rule = value.toObject();
        QString error;
        QStringList skipped;
        // The rule is wrapped in a list of its own and compiled again, so no earlier rule can find
        // the line in its place. The set must then hold exactly one rule: a pattern that ICU
        // refuses would leave it empty and fail here with its reason.
        const std::optional<HeadingRuleSet> alone =
            HeadingRuleSet::ofJson(QJsonDocument(QJsonArray{rule}).toJson(), error, skipped);
        QVERIFY2(alone && alone->rules().size() == 1, qPrintable(error + skipped.join(u' ')));
        for (const QString& line : rule.value("example").toString().split(u'\n')) {
            // The first character of the line, blanks included, must be among the openings.
            // front() needs a character, so every shipped rule must carry an example, with no
            // empty line in it and no line break at its end.
            QVERIFY2(rule.value("openings").toString().contains(line.front()), qPrintable(line));
            QCOMPARE(FindHeadings({line}, *alone).headings.size(), std::size_t(1));
        }
    }
}

// The rule names before the colon are those of legado's file, so a row also checks which of its
// rules wins for the line. A newer file with other names or another order would need other
// verdicts.
void TestHeadingRules::legadoRulesTellHeadingsFromBody_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("目录") << "第一章 标准的粤语就是这样"
                          << "目录(去空白): chapter 1";
    QTest::newRow("目录, volume") << "第二卷 风起"
                                  << "目录(去空白): volume 1";
    QTest::newRow("numbered") << "1、这个就是标题"
                              << "数字 分隔符 标题名称: chapter 1";
    QTest::newRow("Chapter") << "Chapter 1 MyGrandmaIsNB"
                             << "Chapter/Section/Part/Episode 序号 标题: chapter 1";
    QTest::newRow("bracketed, behind a blank") << "  【第一章 后面的符号可以没有"
                                               << "特殊符号 序号 标题: chapter 1";
    QTest::newRow("starred") << "☆、晋江作者最喜欢的格式"
                             << "特殊符号 标题(单个): chapter 1";
    QTest::newRow("卷N") << "卷五 开源盛世"
                         << "章/卷 序号 标题: volume 1";
    // The shipped exclusions hold for a file's rules too.
    QTest::newRow("第三部分") << "第三部分的内容很多，需要仔细阅读。"
                              << "-";
    QTest::newRow("第九部队") << "第九部队出发了。"
                              << "-";
    QTest::newRow("a paragraph") << "　　他慢慢地走着，心里想着很多事情，不知不觉天就黑了下来。"
                                 << "-";
}

void TestHeadingRules::legadoRulesTellHeadingsFromBody()
{
    QFETCH(QString, line);
    QFETCH(QString, verdict);
    const std::optional<HeadingRuleSet> rules = legadoRules();
    // Skipped rather than failed, since the file is not part of the project's own data. A file
    // that exists but does not parse is skipped as well, with the warning from legadoRules as the
    // only trace.
    if (!rules)
        QSKIP("TXTMERGE_LEGADO_TOC_RULES names no readable legado txtTocRule.json");
    QCOMPARE(verdictOf(line, *rules), verdict);
}

// Each rule of the file, enabled or not, compiles under ICU or is left out by its name.
void TestHeadingRules::everyLegadoRuleCompilesOrIsNamed()
{
    const QByteArray path = qgetenv("TXTMERGE_LEGADO_TOC_RULES");
    if (path.isEmpty())
        QSKIP("TXTMERGE_LEGADO_TOC_RULES names no legado txtTocRule.json");
    QFile file(QString::fromLocal8Bit(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonArray all = QJsonDocument::fromJson(file.readAll()).array();
    QVERIFY(all.size() >= 26);
    QStringList names;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // A QJsonArray hands out its values as copies, so the changed object has to be put back
        // into its place below. Every rule is switched on, because a disabled one would not be
        // compiled and its pattern would go untested.
        QJsonObject rule = all[i].toObject();
        names.append(rule.value("name").toString());
        rule.insert("enable", true);
        all[i] = rule;
    }
    QString error;
    QStringList skipped;
    const std::optional<HeadingRuleSet> rules =
        HeadingRuleSet::ofJson(QJsonDocument(all).toJson(), error, skipped);
    QVERIFY2(rules, qPrintable(error));
    QStringList compiled;
    for (const HeadingRuleSet::Rule& rule : rules->rules())
        compiled.append(rule.rule.name);
    // A skipped rule is told as its name, a colon and the reason, and the text before the first
    // colon must be a name from the file. A rule whose own name held an ASCII colon would be cut
    // short here.
    for (const QString& left : skipped)
        QVERIFY2(names.contains(left.section(u':', 0, 0)), qPrintable(left));
    // No rule may vanish silently: each is either compiled or told as skipped, so the two counts
    // add up to the names read.
    QCOMPARE(compiled.size() + skipped.size(), names.size());
    // Only the empty fallback rule is left out: ICU reads all of legado's Java patterns.
    QCOMPARE(skipped, QStringList{"默认分章规则: an empty pattern"});
}

// Each row gives a pattern and the texts of which any line it matches must hold at least one. An
// empty list means that nothing certain is known and the pattern itself has to be tried on the
// line.
void TestHeadingRules::neededTextsComeFromThePattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("needed"); // sorted; none: nothing known
    // Both 第 and 章 are in every match and equally long; the first of them is kept. One text is
    // enough, since a line without it cannot match.
    QTest::newRow("a run of literals") << R"(第\d+章)" << QStringList{"第"};
    QTest::newRow("the longest run") << R"(^第\d+章 风起)" << QStringList{"章 风起"};
    // Any of the alternatives may be the one that matches, so each adds its own text. 篇 is
    // optional and must not be part of the second: a line with 番外 alone would otherwise be
    // dropped.
    QTest::newRow("a group's alternatives, each")
        << "(?:序章|番外篇?|后记)" << QStringList{"序章", "番外", "后记"};
    QTest::newRow("blanks before alternatives")
        << R"(^[ \t　]{0,4}(?:序章|第\s{0,4}\d+章))" << QStringList{"序章", "第"};
    // Look-arounds take up no characters. The look-behind's blanks add nothing, and the look-ahead
    // between 正文 and 本 leaves them next to each other, which makes them one run.
    QTest::newRow("a look-behind, and a look-ahead inside a run")
        << R"((?<=[　\s])(?:序章|正文(?!完|结)本))" << QStringList{"序章", "正文本"};
    QTest::newRow("an optional group before a literal")
        << "(?:内容|文章)?简介" << QStringList{"简介"};
    QTest::newRow("a group's text is no run") << "(?:后记\\d)x" << QStringList{"后记"};
    // "abbc" matches as well but does not hold "abc", so the run cannot go across the repeated b.
    // Its last b always stands before the c, which leaves "bc" certain.
    QTest::newRow("x+ ends a run and begins one") << "ab+c" << QStringList{"bc"};
    // Every match holds one of two brackets and also one of three characters. The smaller choice
    // is kept, as it means fewer texts to look for in each line; the optional 第 is no use at all.
    QTest::newRow("the fewest texts") << "[【〔]第?[章节卷]" << QStringList{"【", "〔"};
    // The range is spelled out by code point, from U+4E00 to U+4E09, which is ten characters and
    // not the three numerals a reader might expect.
    QTest::newRow("a range") << "^[一-三]" << QStringList{"一", "丁", "丂", "七", "丄",
                                                          "丅", "丆", "万", "丈", "三"};
    QTest::newRow("an escaped bracket, inline multi-line") << R"((?m)^\[第)" << QStringList{"[第"};
    QTest::newRow("top-level alternatives") << "^第|Chapter" << QStringList{"Chapter", "第"};
    QTest::newRow("after any characters") << ".{0,6}第" << QStringList{"第"};
    QTest::newRow("digits alone") << R"(^\d+$)" << QStringList();
    // One alternative with no known text spoils the whole: a line holding only "5" matches by \d,
    // and looking for 第 would lose it.
    QTest::newRow("one way tells nothing") << R"(第|\d)" << QStringList();
    // Looking for "chapter" as written would drop "CHAPTER 1", so a pattern that ignores case
    // gives no texts, even when only a later part of it does, as in the next row.
    QTest::newRow("case-insensitive") << "(?i)chapter" << QStringList();
    QTest::newRow("case-insensitive later") << "第(?i:a)" << QStringList();
    // The empty alternative matches every line, so no text can be required of any.
    QTest::newRow("may match nothing") << "a|" << QStringList();
    QTest::newRow("optional only") << "x*第?" << QStringList();
    QTest::newRow("a negated class") << "[^a]" << QStringList();
    QTest::newRow("a class with \\s") << R"([\s　])" << QStringList();
    QTest::newRow("a line break") << "a\n" << QStringList();
}

void TestHeadingRules::neededTextsComeFromThePattern()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, needed);
    QStringList got = HeadingNeededTexts(pattern);
    // Both lists are sorted, so the order in which the texts are found is free to change and the
    // rows need not be in order either.
    got.sort();
    needed.sort();
    QCOMPARE(got, needed);
}

// The sieve is only sound if every line a rule finds holds one of its needed texts: each
// example of the shipped rules and of legado's (every rule, enabled or not) passes it.
void TestHeadingRules::neededTextsLetEveryExampleBy()
{
    QList<QJsonArray> files{QJsonDocument::fromJson(HeadingRuleSet::shippedJson()).array()};
    const QByteArray path = qgetenv("TXTMERGE_LEGADO_TOC_RULES");
    QFile legado(QString::fromLocal8Bit(path));
    // Without the file the test still runs on the shipped rules alone; the lower count at the end
    // allows for that.
    if (!path.isEmpty() && legado.open(QIODevice::ReadOnly))
        files.append(QJsonDocument::fromJson(legado.readAll()).array());
    int sieved = 0;
    for (const QJsonArray& rules : files) {
        for (const QJsonValue& value : rules) {
            const QString pattern = value.toObject().value("rule").toString();
            const QStringList needed = HeadingNeededTexts(pattern);
            // Nothing known means the rule is never sieved, so its example has nothing to prove.
            if (needed.isEmpty())
                continue;
            ++sieved;
            // A rule that has needed texts must also have an example: a missing one splits into a
            // single empty line, which holds none of the texts and fails the check.
            for (const QString& line : value.toObject().value("example").toString().split(u'\n'))
                QVERIFY2(std::any_of(needed.begin(), needed.end(),
                                     [&](const QString& text) { return line.contains(text); }),
                         qPrintable(pattern + u' ' + line));
        }
    }
    // Most rules have texts to sieve by: the shipped ones that open with 第, 卷, 序章 and the like.
    QVERIFY2(sieved >= (files.size() > 1 ? 8 : 3), qPrintable(QString::number(sieved)));
}

// Levels depend on which kinds the text has. Volumes push chapters from 1 to 2, and chapters push
// sections one further down, so the same 第1章 line has a different level from one row to the next.
void TestHeadingRules::levelsComeFromKinds_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("headings"); // "kind level title"
    QTest::newRow("chapters alone are at the top")
        << QStringList{"第1章 甲", "正文", "第2章 乙"}
        << QStringList{"chapter 1 第1章 甲", "chapter 1 第2章 乙"};
    QTest::newRow("volumes hold chapters")
        << QStringList{"第一卷 风起", "第1章 甲", "第2章 乙", "第二卷 云涌", "第3章 丙"}
        << QStringList{"volume 1 第一卷 风起", "chapter 2 第1章 甲", "chapter 2 第2章 乙",
                       "volume 1 第二卷 云涌", "chapter 2 第3章 丙"};
    QTest::newRow("sections under chapters, where both are")
        << QStringList{"第1章 甲", "第1节 子", "第2节 丑", "第2章 乙"}
        << QStringList{"chapter 1 第1章 甲", "section 2 第1节 子", "section 2 第2节 丑",
                       "chapter 1 第2章 乙"};
    QTest::newRow("all three") << QStringList{"第一卷", "第1章", "第1节",
                                              "第二卷", "第2章", "第2节"}
                               << QStringList{"volume 1 第一卷", "chapter 2 第1章",
                                              "section 3 第1节", "volume 1 第二卷",
                                              "chapter 2 第2章", "section 3 第2节"};
    // With no chapter above it yet, the first 第N节 is told as a chapter at level 1; the one after
    // 第1章 is a section at level 2. The kind therefore depends on the order of the lines too, not
    // just on which forms the text has.
    QTest::newRow("a section before any chapter is one")
        << QStringList{"第1节 子", "第1章 甲", "第2节 丑"}
        << QStringList{"chapter 1 第1节 子", "chapter 1 第1章 甲", "section 2 第2节 丑"};
    // The section keeps its kind here but stands at level 2, right under the volume, as no chapter
    // has opened before it. After a chapter within a volume it would be at level 3, as in the row
    // with all three.
    QTest::newRow("a chapter told with its volume makes sections of 第N节, before it too")
        << QStringList{"第一卷", "第1节 序", "第一卷 第1章 甲"}
        << QStringList{"volume 1 第一卷", "section 2 第1节 序", "chapter 2 第一卷 第1章 甲"};
    QTest::newRow("sections alone are chapters")
        << QStringList{"第1节 子", "第2节 丑"}
        << QStringList{"chapter 1 第1节 子", "chapter 1 第2节 丑"};
}

void TestHeadingRules::levelsComeFromKinds()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, headings);
    const FoundHeadings found = FindHeadings(lines, HeadingRuleSet::shipped());
    QStringList got;
    // The title is compared along with the kind and level, so a heading found on the wrong line
    // shows up too.
    for (const auto& [line, heading] : found.headings)
        got.append(kindAndLevel(heading) + u' ' + heading.title);
    QCOMPARE(got, headings);
}

// The rule that finds the most wins, a heading within 1,000 characters of the last one counted
// not counting again; on a tie the first listed.
void TestHeadingRules::theRuleFindingMostIsChosen()
{
    // Longer than the 1,000 characters within which a second heading does not count, so one filler
    // between two headings is enough to make both count.
    const QString filler(1200, u'文');
    // Three numbered lines close together count once; two chapters far apart count twice.
    QStringList lines{"1、甲", "2、乙", "3、丙", "第1章 开始", filler, "第2章 继续", filler};
    FoundHeadings found = FindHeadings(lines, HeadingRuleSet::shipped());
    QCOMPARE(found.rule, QStringLiteral("第N章 卷N 序章"));
    QCOMPARE(found.count, 2);
    QCOMPARE(found.headings.size(), std::size_t(2));
    // Spread apart, the numbered ones win.
    lines = QStringList{"1、甲", filler, "2、乙", filler, "3、丙", "第1章 开始"};
    found = FindHeadings(lines, HeadingRuleSet::shipped());
    QCOMPARE(found.rule, QStringLiteral("1、标题"));
    QCOMPARE(found.count, 3);
    QCOMPARE(found.headings.size(), std::size_t(3));
    // A few lines that look like headings, far apart in a long text, make no chapters of it:
    // once a random text of 300,000 characters lost three lines to "[1] …" headings.
    lines = QStringList{"正文。"};
    for (int i = 0; i < 250; ++i)
        lines << (i % 80 == 40 ? QStringLiteral("[1] 甲") : filler);
    found = FindHeadings(lines, HeadingRuleSet::shipped());
    QCOMPARE(found.rule, QString());
    QVERIFY(found.headings.empty());
    // No heading: no rule.
    found = FindHeadings({"正文第一行。", filler}, HeadingRuleSet::shipped());
    QCOMPARE(found.rule, QString());
    QVERIFY(found.headings.empty());
    // Only the first 512,000 characters choose.
    lines = QStringList{"第1章 开始"};
    // 430 fillers are 516,000 characters, so the three numbered lines after them lie beyond the
    // part that chooses. Were they sampled, they would count 3 against the single chapter and win.
    for (int i = 0; i < 430; ++i)
        lines << filler;
    lines << "1、甲" << filler << "2、乙" << filler << "3、丙";
    found = FindHeadings(lines, HeadingRuleSet::shipped());
    QCOMPARE(found.rule, QStringLiteral("第N章 卷N 序章"));
    // A rule without a name is called by its place, so that the choice always names one.
    QString error;
    QStringList skipped;
    const std::optional<HeadingRuleSet> unnamed =
        HeadingRuleSet::ofJson(R"([{"name": "", "rule": "^第"}])", error, skipped);
    QVERIFY(unnamed);
    QCOMPARE(FindHeadings({"第1章"}, *unnamed).rule, QStringLiteral("rule 1"));
}

// Errors are told by line and column while the text is not yet JSON, and by the rule's place and
// name once it is. Places count from 1.
void TestHeadingRules::malformedRulesAreNamedWithTheirPlace_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error"); // the start of it
    QTest::newRow("not JSON") << QByteArray("[\n  {\"name\": \"a\",\n   \"rule\": }]")
                              << "line 3, column 13:";
    // The column counts characters and not bytes: eleven ASCII characters and two Chinese ones put
    // the end of the text at column 14, where UTF-8 bytes would give 18.
    QTest::newRow("cut short") << QByteArray("[{\"name\": \"第一") << "line 1, column 14:";
    QTest::newRow("empty") << QByteArray() << "line 1, column 1:";
    QTest::newRow("an object, not a list")
        << QByteArray("{\"rule\": \"x\"}") << "line 1: not a list";
    QTest::newRow("a number in the list")
        << QByteArray("[{\"rule\": \"x\"}, 3]") << "rule 2: not an object";
    QTest::newRow("no pattern") << QByteArray("[{\"name\": \"甲\"}]") << "rule 1 (甲):";
    // A rule without a name is called by its place, so the place appears twice. The rows below
    // share this form and differ in the field that is at fault.
    QTest::newRow("pattern not a text") << QByteArray("[{\"rule\": 5}]") << "rule 1 (rule 1):";
    QTest::newRow("enable not a flag")
        << QByteArray("[{\"rule\": \"x\", \"enable\": \"yes\"}]") << "rule 1 (rule 1): \"enable\"";
    QTest::newRow("unknown kind") << QByteArray("[{\"rule\": \"x\", \"kind\": \"part\"}]")
                                  << "rule 1 (rule 1): \"kind\"";
    QTest::newRow("serial not a number")
        << QByteArray("[{\"rule\": \"x\", \"serialNumber\": \"1\"}]")
        << "rule 1 (rule 1): \"serialNumber\"";
}

void TestHeadingRules::malformedRulesAreNamedWithTheirPlace()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QString got;
    QStringList skipped;
    // A fault in one field refuses the whole file. That differs from a pattern that cannot be
    // compiled, which only leaves out its own rule and lists it as skipped.
    QVERIFY(!HeadingRuleSet::ofJson(json, got, skipped));
    QVERIFY2(got.startsWith(error), qPrintable(got));
}

// A rules file as a window keeps it: every rule, disabled ones too, in the order of their
// serial numbers; written back it reads as the same rules, and only the enabled ones choose.
void TestHeadingRules::rulesFileKeepsDisabledRulesAndReadsBack()
{
    QString error;
    // Listed out of order on purpose: the serial numbers 1 and 5 and the default of 2 for the last
    // rule sort them into a, b, c.
    const QByteArray json = R"([{"name": "c", "rule": "^C", "serialNumber": 5},
        {"name": "a", "rule": "^A", "enable": false, "serialNumber": 1, "kind": "volume"},
        {"name": "b", "rule": "^B", "openings": "B"}])";
    std::optional<std::vector<HeadingRule>> rules = ParseHeadingRules(json, error);
    QVERIFY2(rules, qPrintable(error));
    QStringList names;
    for (const HeadingRule& rule : *rules)
        names << rule.name;
    QCOMPARE(names, QStringList({"a", "b", "c"})); // b has no number: its place, 2, is one
    QVERIFY(!rules->front().enabled);
    QCOMPARE(rules->front().kind, HeadingKind::Volume);

    std::optional<std::vector<HeadingRule>> shipped =
        ParseHeadingRules(HeadingRuleSet::shippedJson(), error);
    QVERIFY(shipped);
    // Pointers, so that both lists go through the same checks without being copied. Comparing them
    // place by place also shows that writing and reading back keeps the order.
    for (std::vector<HeadingRule>* list : {&*rules, &*shipped}) {
        const std::optional<std::vector<HeadingRule>> again =
            ParseHeadingRules(HeadingRulesJson(*list), error);
        QVERIFY2(again, qPrintable(error));
        QCOMPARE(again->size(), list->size());
        for (std::size_t i = 0; i < list->size(); ++i) {
            const HeadingRule& was = (*list)[i];
            const HeadingRule& is = (*again)[i];
            QCOMPARE(is.name, was.name);
            QCOMPARE(is.pattern, was.pattern);
            QCOMPARE(is.example, was.example);
            QCOMPARE(is.openings, was.openings);
            QCOMPARE(is.enabled, was.enabled);
            QCOMPARE(is.kind, was.kind);
        }
    }

    QStringList skipped;
    const HeadingRuleSet set = HeadingRuleSet::ofRules(*rules, skipped);
    // ofRules drops the disabled rule a, which the parsed list still holds: a window needs all
    // three, a search only the two that may choose.
    QCOMPARE(set.rules().size(), std::size_t(2));
    // A1 finds no rule now that a is disabled, and nothing begins with C, so b is the only one
    // left to choose.
    QCOMPARE(FindHeadings({"A1", "B1", "B2"}, set).rule, QStringLiteral("b"));
}

// A rule built to backtrack gives up on a line within its limit; the line stays a paragraph, the
// rule is told once, and the other lines are still found by it.
void TestHeadingRules::backtrackingRuleEndsWithinItsLimit()
{
    // The doubled backslashes are JSON's own escape, as the raw string passes them on unchanged;
    // the pattern that is compiled has a single \d.
    const QByteArray json = R"([{"name": "slow", "rule": "^(a|aa)+$|^第\\d+章"},
                                {"name": "fine", "rule": "^Chapter \\d+$"}])";
    QString error;
    QStringList skipped;
    const std::optional<HeadingRuleSet> rules = HeadingRuleSet::ofJson(json, error, skipped);
    QVERIFY2(rules, qPrintable(error));
    QStringList lines{"第1章", "第2章", "Chapter 1"};
    // The final b keeps $ from ever matching, so the engine would go through every way to split 60
    // letters into a and aa, more than two trillion of them. Only the limit ends that.
    const QString slow = QString(60, u'a') + u'b';
    lines << slow << slow << "第3章";
    HeadingFinder finder(*rules);
    QStringList told;
    // Set before the first sample, because the limit is already reached there. Two slow lines are
    // tried in both passes, yet the rule must be told only once.
    finder.exceeded = [&](const QString& rule) { told.append(rule); };
    QElapsedTimer timer;
    timer.start();
    for (const QString& line : lines)
        finder.sample(line);
    finder.choose();
    // All six lines lie within 1,000 characters, so "slow" and "fine" count one heading each, and
    // the tie goes to the first listed. This keeps the backtracking rule in use for the second
    // pass.
    QCOMPARE(finder.chosenRule()->name, QStringLiteral("slow"));
    QStringList headings;
    for (const QString& line : lines)
        if (std::optional<Heading> heading = finder.headingOf(line))
            headings.append(heading->title);
    // Covers both passes over the lines. The bound is wide so that a busy machine does not fail
    // it, while a pattern without a limit would overrun it by far.
    QVERIFY2(timer.elapsed() < 20'000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(told, QStringList{"slow"});
    // "Chapter 1" is missing because only the chosen rule's headings are told, and 第3章 shows that
    // the rule goes on working after the lines it gave up on.
    QCOMPARE(headings, (QStringList{"第1章", "第2章", "第3章"}));

    // An exclusion built to backtrack leaves its line no heading, and is told by its pattern.
    HeadingRuleSet excluding = HeadingRuleSet::shipped();
    QVERIFY(excluding.addExclusion("^第1章 (a+)+b", error));
    HeadingFinder another(excluding);
    told.clear();
    another.exceeded = [&](const QString& rule) { told.append(rule); };
    // The title is 29 characters, short of the 31 that are too many, so the shipped rule does take
    // the line and the exclusion alone decides. Its 28 letters can be split into groups in 2^27
    // ways, about 134 million, before the c rules each of them out.
    const QStringList slowHeading{"第1章 " + QString(28, u'a') + u'c', "第2章"};
    for (const QString& line : slowHeading)
        another.sample(line);
    another.choose();
    // When an exclusion cannot be decided, the line is kept out, just as if it had matched. The
    // next line is untouched by this and stays a heading.
    QVERIFY(!another.headingOf(slowHeading[0]));
    QVERIFY(another.headingOf(slowHeading[1]));
    QCOMPARE(told, QStringList{"^第1章 (a+)+b"});
}

// A pattern's match, empty or not, finds a heading; shipped exclusions and --heading-exclude
// keep lines out, whatever rule found them.
void TestHeadingRules::exclusionsKeepLinesOut()
{
    QString error;
    // An empty match finds a heading, as Java's find() does: "^" makes every short line one.
    QCOMPARE(verdictOf("正文", *HeadingRuleSet::ofPattern("^", error)),
             QStringLiteral("--chapter-pattern: chapter 1"));
    std::optional<HeadingRuleSet> rules = HeadingRuleSet::ofPattern("^第", error);
    QVERIFY(rules);
    // The pattern matches this line, but the shipped exclusions hold for a pattern given by hand
    // as well.
    QCOMPARE(verdictOf("第九部队", *rules), QStringLiteral("-"));
    QCOMPARE(verdictOf("第九章", *rules), QStringLiteral("--chapter-pattern: chapter 1"));
    QVERIFY(rules->addExclusion("章$", error));
    QCOMPARE(verdictOf("第九章", *rules), QStringLiteral("-"));
    // A pattern that does not compile is refused, with ICU's own error name at the start of the
    // message, and is not added to the exclusions.
    QVERIFY(!rules->addExclusion("(", error));
    QVERIFY2(error.startsWith("U_REGEX"), qPrintable(error));
    HeadingRuleSet shipped = HeadingRuleSet::shipped();
    QVERIFY(shipped.addExclusion("^第[0-9]+章 广告", error));
    QCOMPARE(verdictOf("第9章 广告位招租", shipped), QStringLiteral("-"));
    // The added exclusion takes out only the lines it matches; another 第9章 heading still gets
    // through by the same shipped rule.
    QCOMPARE(verdictOf("第9章 风起", shipped), QStringLiteral("第N章 卷N 序章: chapter 1"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file has to be
// included after it, because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestHeadingRules)
#include "tst_headingrules.moc"
