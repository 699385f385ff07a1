// The rules readers share are written for Java's regular expressions; ICU reads them, and every
// match runs under a time and a stack limit, so that a pattern built to backtrack cannot hold a
// merge: the match ends as Exceeded within its limit.

#include "rules/RulePattern.h"

#include <QElapsedTimer>
#include <QTest>

using namespace txtmerge;

// Qt Test calls the private slots one by one in the order they are declared. A slot ending in
// _data fills a table for the slot of the same name without the ending, which then runs once for
// each row, so the two names must change together. The accepted syntax and the replacements are
// checked by table, while the time limit and the compile error have a slot of their own.
class TestRulePattern final : public QObject
{
    Q_OBJECT
private slots:
    void readsJavaSyntax_data();
    void readsJavaSyntax();
    void replacesAsJavaDoes_data();
    void replacesAsJavaDoes();
    void backtrackingEndsWithinItsLimit();
    void malformedPatternIsNamed();
};

void TestRulePattern::readsJavaSyntax_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found"); // the match, or "-" for none
    // The match begins at the two leading blanks, since \s* takes them. The class then takes 十二,
    // and .{0,30} takes the blank and 风起 up to the end.
    QTest::newRow("a chapter heading")
        << R"(^\s*第[0-9一二三四五六七八九十百千]+[章回].{0,30}$)" << 0 << "  第十二章 风起"
        << "  第十二章 风起";
    // The brackets are looked at but not taken, so the expected text is without 【 and 】.
    QTest::newRow("look-behind") << R"((?<=【)第.+?章(?=】))" << 0 << "【第一章】开始"
                                 << "第一章";
    QTest::newRow("multi-line, in the pattern")
        << R"((?m)^Chapter \d+$)" << 0 << "text\nChapter 7\nmore"
        << "Chapter 7";
    QTest::newRow("multi-line, by the flag")
        << R"(^Chapter \d+$)" << int(RulePattern::MultiLine) << "text\nChapter 8\nmore"
        << "Chapter 8";
    QTest::newRow("case, by the flag")
        << "chapter" << int(RulePattern::CaseInsensitive) << "CHAPTER 1"
        << "CHAPTER";
    QTest::newRow("script classes") << R"(\p{Han}+)" << 0 << "ab第一章cd"
                                    << "第一章";
    // ＵＵ is followed by 看, which is neither a blank nor ｗ. In ｗｗw the class needs both full-width
    // letters, and what is left is an ASCII w, so nothing matches.
    QTest::newRow("full-width letters are letters")
        << R"([Ａ-Ｚａ-ｚ]{2,}\s*ｗ)" << 0 << "ＵＵ看書 ｗｗw"
        << "-";
}

void TestRulePattern::readsJavaSyntax()
{
    QFETCH(QString, pattern);
    QFETCH(int, flags);
    QFETCH(QString, text);
    QFETCH(QString, found);
    QString error;
    // A pattern that fails to compile gives an empty optional and fills error, so the check must
    // come before *rule is used.
    const std::optional<RulePattern> rule = RulePattern::compile(pattern, error, flags);
    QVERIFY2(rule, qPrintable(error));
    RuleMatcher matcher(*rule);
    qsizetype start = -1, length = -1;
    const RuleMatcher::Outcome outcome = matcher.find(text, &start, &length);
    // The position is used only after Found. Other outcomes become "-", the mark the table uses
    // for no match.
    QCOMPARE(outcome == RuleMatcher::Outcome::Found ? text.mid(start, length) : QString("-"),
             found);
}

void TestRulePattern::replacesAsJavaDoes_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("delete") << "本章未完.*$"
                            << ""
                            << "正文。本章未完，请点击下一页"
                            << "正文。";
    // Group 1 holds the digits, so 第3章 becomes "Chapter 3", and the blank and 风 outside the match
    // stay.
    QTest::newRow("a group") << R"(第(\d+)章)"
                             << "Chapter $1"
                             << "第3章 风"
                             << "Chapter 3 风";
    // One pair of brackets is full-width and the other ASCII. Both must go, so stopping after the
    // first match would fail the row.
    QTest::newRow("every match") << "[（(]加更[）)]"
                                 << ""
                                 << "第1章（加更）(加更)"
                                 << "第1章";
    // In a Java replacement a bare $ begins a group reference, so a literal one is written \$.
    QTest::newRow("an escaped dollar") << "元"
                                       << R"(\$)"
                                       << "5元"
                                       << "5$";
}

void TestRulePattern::replacesAsJavaDoes()
{
    QFETCH(QString, pattern);
    QFETCH(QString, replacement);
    QFETCH(QString, text);
    QFETCH(QString, result);
    QString error;
    const std::optional<RulePattern> rule = RulePattern::compile(pattern, error);
    QVERIFY2(rule, qPrintable(error));
    RuleMatcher matcher(*rule);
    RuleMatcher::Outcome outcome;
    QCOMPARE(matcher.replaceAll(text, replacement, outcome), result);
    // outcome has no value until replaceAll() sets it, so it is read after that call.
    QCOMPARE(outcome, RuleMatcher::Outcome::Found);
}

// (a+)+$ on a line of a's that ends in b takes time exponential in its length: without a
// limit it would never end.
void TestRulePattern::backtrackingEndsWithinItsLimit()
{
    QString error;
    const std::optional<RulePattern> rule = RulePattern::compile(R"((a+)+$)", error);
    QVERIFY(rule);
    // The b keeps $ from matching after the a's, so the engine tries the ways to split the run
    // between the inner and the outer +. Each further a doubles their number.
    const QString line = QString(64, u'a') + u'b';
    QElapsedTimer timer;
    timer.start();
    RuleMatcher matcher(*rule);
    QCOMPARE(matcher.find(line), RuleMatcher::Outcome::Exceeded);
    RuleMatcher::Outcome outcome;
    // A replacement that runs out of its limit gives the text back unchanged, not a half-edited
    // line.
    QCOMPARE(matcher.replaceAll(line, QString(), outcome), line);
    QCOMPARE(outcome, RuleMatcher::Outcome::Exceeded);
    // The bound covers both calls above, the find and the replacement.
    QVERIFY2(timer.elapsed() < 10'000, qPrintable(QString::number(timer.elapsed())));
    // The same matcher goes on with the next line.
    QCOMPARE(matcher.find(QStringLiteral("aaa")), RuleMatcher::Outcome::Found);
}

void TestRulePattern::malformedPatternIsNamed()
{
    QString error;
    // The group opened after 第 is not closed, so compile() must give no pattern.
    QVERIFY(!RulePattern::compile(QStringLiteral("第(.+章"), error));
    // U_REGEX_ begins the names of ICU's regular-expression errors. The offset tells the author of
    // a rule where the pattern breaks.
    QVERIFY2(error.startsWith("U_REGEX_") && error.contains("offset"), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestRulePattern)
#include "tst_rulepattern.moc"
