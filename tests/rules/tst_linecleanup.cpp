// The cleanup rules as a line meets them: width, case and spaces folded for matching and the line
// rewritten only where a rule fires; a line left blank goes with its break; scopes, order and
// Java's replacements; a rule that backtracks leaves its line as it was. And what the speed rests
// on: the folding's table agrees with ICU, the phrase automaton with a plain search, and the
// literals a regular expression's matches must hold.

#include "rules/CleanupFolding.h"
#include "rules/CleanupLiterals.h"
#include "rules/CleanupPhrases.h"
#include "rules/CleanupRules.h"
#include "rules/LineCleanup.h"
#include "rules/ReplaceRuleFile.h"
#include "IcuFolded.h"
#include "TestSupport.h"
#include "text/LineList.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>


#include <set>

using namespace txtmerge;

namespace {

// A rule as its file would write it: "plain:PATTERN=>REPLACEMENT" or "regex:…", then the fields
// that are not their defaults: " title" (title scope only), " both", " off", " scope=NAME",
// " exclude=NAME".
QJsonObject ruleOf(const QString& spec)
{
    // The spec is cut at its first colon, its first "=>" and, after that arrow, its first " |".
    // For "plain:ab=>x |title" the colon is at 5 and the arrow at 8, so the pattern is the 2
    // characters from 6, "ab", and the replacement is "x". Later colons stay in the pattern, as
    // "(?:" needs; a "=>" inside a pattern would cut it short.
    QJsonObject rule;
    const qsizetype colon = spec.indexOf(u':');
    const qsizetype arrow = spec.indexOf(QStringLiteral("=>"));
    QString rest = spec.mid(arrow + 2);
    QStringList flags;
    // The space before the bar belongs to the mark, so "=> |title" has an empty replacement, while
    // "=>  " with no flags keeps both its spaces.
    const qsizetype flagsAt = rest.indexOf(QStringLiteral(" |"));
    if (flagsAt >= 0) {
        // Flags are parted by spaces, so a scope's value may hold commas but no space.
        flags = rest.mid(flagsAt + 2).split(u' ', Qt::SkipEmptyParts);
        rest = rest.left(flagsAt);
    }
    // Written for plain rules too, because a rule that does not say is read as a regular
    // expression.
    rule["isRegex"] = spec.left(colon) == "regex";
    rule["pattern"] = spec.mid(colon + 1, arrow - colon - 1);
    rule["replacement"] = rest;
    rule["name"] = spec.mid(colon + 1, arrow - colon - 1).left(12);
    for (const QString& flag : flags) {
        // A rule is read as body only unless it says otherwise, so "title" must also turn the body
        // off, while "both" has only the title to turn on.
        if (flag == "title") {
            rule["scopeTitle"] = true;
            rule["scopeContent"] = false;
        } else if (flag == "both") {
            rule["scopeTitle"] = true;
        } else if (flag == "off") {
            rule["isEnabled"] = false;
        } else if (flag.startsWith("scope=")) {
            // The 6 here and the 8 below are the lengths of "scope=" and "exclude=".
            rule["scope"] = flag.mid(6);
        } else if (flag.startsWith("exclude=")) {
            rule["excludeScope"] = flag.mid(8);
        }
    }
    return rule;
}

// Turns the specs into JSON and sends it through the real reader and compiler, so the fields a
// spec leaves out get the defaults a file would get. It returns a value, where QVERIFY's bare
// return would not compile, so a spec that cannot be read ends the program with the error. The
// warnings are not looked at: a rule left out with a warning would show only in the cleaned lines.
std::shared_ptr<const CleanupRules> compiled(const QStringList& specs)
{
    QJsonArray array;
    for (const QString& spec : specs)
        array.append(ruleOf(spec));
    QString error;
    QStringList warnings;
    std::optional<std::vector<ReplaceRule>> rules =
        ParseReplaceRules(QJsonDocument(array).toJson(), QStringLiteral("test.json"), error);
    if (!rules)
        qFatal("%s", qPrintable(error));
    // compile takes a list of rule sets; here the list holds one, so a rule's index in a hit is
    // its place in specs.
    std::shared_ptr<const CleanupRules> set = CleanupRules::compile({*rules}, error, warnings);
    if (!set)
        qFatal("%s", qPrintable(error));
    return set;
}

// Headings: the lines that start with 第.
class LinesOfDi final : public CleanupTitles
{
public:
    // The size is in bytes of UTF-8, not in characters.
    bool isTitle(const char* line, std::size_t size) override
    {
        return QString::fromUtf8(line, qsizetype(size)).startsWith(u'第');
    }
};

// Cleans one list with a fresh LineCleanup, the headings told by LinesOfDi. The book's default
// name is the one the scope and exclude rows are written against, so renaming it would change
// which of those rules apply.
LineList cleaned(const std::shared_ptr<const CleanupRules>& rules, const LineList& in,
                 LineCleanup::Outcome& outcome, const QString& book = QStringLiteral("我的书"))
{
    LineCleanup cleanup(rules, book);
    LinesOfDi titles;
    LineList out;
    cleanup.clean(in, out, &titles, false, false, true, outcome);
    return out;
}


} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is no test
// of its own: it fills the table for the slot of the same name without the ending, which then runs
// once for each row and takes its columns by name with QFETCH.
class TestLineCleanup final : public QObject
{
    Q_OBJECT
private slots:
    void rulesRewriteOnlyWhereTheyFire_data();
    void rulesRewriteOnlyWhereTheyFire();
    void hitsTellEachRuleThatChangedALine();
    void backtrackingRuleLeavesItsLineAsItWas();
    void linesTooLongOrCutAreLeftAsTheyAre();
    void titleFromANameIsCleanedByTitleRules();
    void foldingAgreesWithIcu();
    void phrasesAgreeWithAPlainSearch();
    void requiredLiterals_data();
    void requiredLiterals();
    void foldedPatterns_data();
    void foldedPatterns();
};

// Each row is a small book: the specs handed to compiled(), the lines going in, and the lines that
// must come out. There may be fewer of them, or more, than went in.
void TestLineCleanup::rulesRewriteOnlyWhereTheyFire_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");
    const QStringList around{"第一章 风起", "　　他走了。", "ＵＵ看書 ｗｗw.ｕukanshu.ｃom",
                             "　　她来了。"};
    // Pattern and line both fold to "uu看書www.uukanshu.com": width and case evened out, the space
    // dropped. The match takes the whole third line, so four lines become three.
    QTest::newRow("a watermark of mixed widths, by a plain rule")
        << QStringList{"plain:uu看書 www.UUKANSHU.com=>"} << around
        << QStringList{"第一章 风起", "　　他走了。", "　　她来了。"};
    // The match is found on the folded text but cut from the line as stored, spaces between its
    // characters included. The full-width parentheses and １２ around it must come out as they went
    // in.
    QTest::newRow("inside a line, only what it found")
        << QStringList{"plain:请记住本站=>"}
        << QStringList{"　　正文，（请 记 住 本 站）。后文：１２。"}
        << QStringList{"　　正文，（）。后文：１２。"};
    // The second line holds only the pattern's beginning and must stay whole: part of a match is
    // no match.
    QTest::newRow("a regular expression on the folded line")
        << QStringList{R"(regex:本章未完[,，]?\s*请点击下一页.*=>)"}
        << QStringList{"　　他说。本章未完，请点击下一页继续阅读", "本章未完"}
        << QStringList{"　　他说。", "本章未完"};
    // \d+ matches the folded "12", yet $1 gives back "１２", the same place in the unfolded line.
    QTest::newRow("groups are taken from the line as it was")
        << QStringList{R"(regex:第(\d+)章=>Chapter $1 |both)"}
        << QStringList{"第１２章 风", "第3章"} << QStringList{"Chapter １２ 风", "Chapter 3"};
    // Folded without care, （加更） would turn into a group and match 加更 without its parentheses. As
    // text it matches the half-width "(加更)", and \s* takes the space before it. The second line is
    // no heading, so a title rule passes it by.
    QTest::newRow("full-width parentheses in a pattern are text")
        << QStringList{R"(regex:\s*（加更）$=> |title)"}
        << QStringList{"第9章 雨 (加更)", "正文(加更)"} << QStringList{"第9章 雨", "正文(加更)"};
    // The plain rule takes only its own text, so the space after 第1章 stays. 广告 is removed from the
    // body line but not from the heading, as a rule applies to the body alone by default.
    QTest::newRow("title scope and body scope")
        << QStringList{"plain:求月票=> |title", "plain:广告=>"}
        << QStringList{"第1章 求月票", "正文求月票", "第2章 广告", "正文广告"}
        << QStringList{"第1章 ", "正文求月票", "第2章 广告", "正文"};
    // abc becomes xc, then y, then ab. The first rule would match that last ab again, but each
    // rule has its one turn.
    QTest::newRow("in order, each on what the one before left")
        << QStringList{"plain:ab=>x", "plain:xc=>y", "plain:y=>ab"} << QStringList{"abc"}
        << QStringList{"ab"};
    // ab becomes aa by the first rule and bb by the second; a second round would turn it back into
    // aa.
    QTest::newRow("a later rule is not tried again")
        << QStringList{"plain:b=>a", "plain:a=>b"} << QStringList{"ab"} << QStringList{"bb"};
    // Only d is replaced: the first rule is off, the second names another book, the third excludes
    // this one, and the fourth finds 我的书 second in its comma-separated list.
    QTest::newRow("disabled, or for other books")
        << QStringList{"plain:a=>1 |off", "plain:b=>2 |scope=别的书", "plain:c=>3 |exclude=我的书",
                       "plain:d=>4 |scope=他的书,我的书"}
        << QStringList{"abcd"} << QStringList{"abc4"};
    // Two matches each put a break after their 。, so one line comes out as three.
    QTest::newRow("a replacement with a line break makes lines")
        << QStringList{"regex:。(?=.)=>。\n"} << QStringList{"一句。两句。三句"}
        << QStringList{"一句。", "两句。", "三句"};
    // The rule rewrites 广告一则 to two spaces, which counts as blank, and the line goes. The empty
    // line and the one of a single wide space were blank before any rule and were not touched, so
    // they stay.
    QTest::newRow("a line left blank goes, a blank line stays")
        << QStringList{"regex:^广告.*$=>  "} << QStringList{"", "广告一则", "　", "正文"}
        << QStringList{"", "　", "正文"};
    // x* matches nothing at 0, at 1 and at the end, and each of the three empty matches puts in a
    // dash.
    QTest::newRow("empty matches, as Java puts them")
        << QStringList{"regex:x*=>-"} << QStringList{"ab"} << QStringList{"-a-b-"};
    // \$ is a plain dollar sign and ${n} the named group, again with its full-width digit from the
    // unfolded line.
    QTest::newRow("an escaped dollar, a named group")
        << QStringList{R"(regex:(?<n>\d+)元=>\$${n})"} << QStringList{"５元"} << QStringList{"$５"};
    // … folds to three dots, and the pattern matches all three. They come from one character of
    // the line, which is replaced as a whole.
    QTest::newRow("a folded character stands for all it folds to")
        << QStringList{R"(regex:\.\.\.=>。)"} << QStringList{"等等…好"} << QStringList{"等等。好"};
}

void TestLineCleanup::rulesRewriteOnlyWhereTheyFire()
{
    QFETCH(QStringList, rules);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    LineCleanup::Outcome outcome;
    const LineList out = cleaned(compiled(rules), listOf(lines), outcome);
    QCOMPARE(linesOf(out), expected);
    // No rule may have given up on a line: otherwise a line left as it was could pass for one that
    // no rule matched.
    QVERIFY(outcome.exceeded.empty());
}

void TestLineCleanup::hitsTellEachRuleThatChangedALine()
{
    const auto rules = compiled({"plain:甲=>乙", "plain:乙乙=>", "plain:丙=>丁"});
    LineCleanup::Outcome outcome;
    const LineList out = cleaned(rules, listOf({"无关", "甲乙", "丙"}), outcome);
    QCOMPARE(linesOf(out), (QStringList{"无关", "丁"}));
    QCOMPARE(outcome.lines, 3);
    QCOMPARE(outcome.deleted, 1);
    QCOMPARE(outcome.rewritten, 1);
    QCOMPARE(outcome.hits.size(), 3u);
    // Puts a hit into one string, "line rule before>after", so that a failed comparison shows all
    // of it. The three texts go in through a single arg() call, which keeps a "%1" inside one of
    // them from being taken for a place to fill.
    const auto shown = [&](const LineCleanup::Hit& hit) {
        return QStringLiteral("%1 %2 %3>%4%5")
            .arg(hit.line)
            .arg(hit.rule)
            .arg(hit.before, hit.after, hit.deleted ? " deleted" : "");
    };
    QCOMPARE(shown(outcome.hits[0]), "1 0 甲乙>乙乙");
    QCOMPARE(shown(outcome.hits[1]), "1 1 乙乙> deleted");
    QCOMPARE(shown(outcome.hits[2]), "2 2 丙>丁");
}

// (a+)+$ takes time exponential in a run of a's that ends in b: ICU gives up within its limit,
// the line stays as it was (the earlier rule's change too), and the next line is cleaned. Past
// a few such lines the rule is not tried on the rest of the piece: a thousand of them cost a few
// limits, not a thousand.
void TestLineCleanup::backtrackingRuleLeavesItsLineAsItWas()
{
    // The plain rule comes first so that an evil line has already been changed, x to y, when the
    // second rule gives up. Getting the x back shows that the whole line is undone and not just
    // the last step.
    const auto rules = compiled({"plain:x=>y", "regex:(a+)+$=>"});
    const QString evil = QStringLiteral("x") + QString(40, u'a') + u'b';
    QStringList lines{evil, "xaaa", evil};
    for (int i = 0; i < 1000; ++i)
        lines << evil;
    QElapsedTimer timer;
    timer.start();
    LineCleanup::Outcome outcome;
    const LineList out = cleaned(rules, listOf(lines), outcome);
    // Far more than the few limits should take, and far less than a limit for each of the 1002
    // evil lines.
    QVERIFY2(timer.elapsed() < 10'000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(linesOf(out).mid(0, 4), (QStringList{evil, "y", evil, evil}));
    QCOMPARE(outcome.exceeded.size(), std::size_t(LineCleanup::mostExceeded));
    QCOMPARE(outcome.exceeded[0].line, 0);
    QCOMPARE(outcome.exceeded[0].rule, 1);
    QCOMPARE(outcome.exceeded[1].line, 2);
    QCOMPARE(outcome.hits[0].line, 1); // x>y, then yaaa>y
    QCOMPARE(outcome.hits[1].line, 1);
    // The lines past them still get the plain rule.
    QCOMPARE(linesOf(out).last(), QStringLiteral("y") + QString(40, u'a') + u'b');
}

// A line of more than LineCleanup::mostBytes, and the parts of a line cut across pieces, are
// copied byte for byte, lone surrogates and all.
void TestLineCleanup::linesTooLongOrCutAreLeftAsTheyAre()
{
    const auto rules = compiled({"plain:广告=>"});
    // 字 takes three bytes in UTF-8, so mostBytes / 3 + 1 of them are already past the limit. The
    // 广告 at the end would be removed if the line were cleaned at all.
    const QString longLine = QString(int(LineCleanup::mostBytes / 3) + 1, u'字') + "广告";
    // This line is whole and short, so its 广告 is removed; only the lone surrogate is left, and
    // that must survive the rewriting.
    const QString lone = QStringLiteral("广告") + QChar(0xD800);
    LineList in = listOf({"广告在前", longLine, lone, "广告在后"});
    LineCleanup cleanup(rules, {});
    LineList out;
    LineCleanup::Outcome outcome;
    // Here the first and last lines of the list are parts of cut lines, hence true, true, false
    // where cleaned() passes false, false, true. Both keep their 广告, since a match at a cut could
    // not be judged from one part. There are no headings to tell, so no CleanupTitles is given.
    cleanup.clean(in, out, nullptr, true, true, false, outcome);
    QCOMPARE(linesOf(out), (QStringList{"广告在前", longLine, QString(QChar(0xD800)), "广告在后"}));
    QVERIFY(out.mayHoldLoneSurrogates());
    // The bytes themselves are compared, because converting a lone surrogate to UTF-8 with QString
    // would replace it. ED A0 80 is U+D800 written as three bytes, followed by the line's own
    // break.
    QCOMPARE(QByteArray(out.storedText(2), 5), QByteArray("\xED\xA0\x80\r\n"));
}

void TestLineCleanup::titleFromANameIsCleanedByTitleRules()
{
    // Only the first rule is for titles. The second would turn 风 into 雨 but applies to the body
    // alone, so 风 stays. The half-width \( in the pattern meets the folded form of （.
    LineCleanup cleanup(compiled({R"(regex:\s*\(求月票\)=> |title)", "plain:风=>雨"}), {});
    QCOMPARE(cleanup.cleanTitle("第3章 风（求月票）"), "第3章 风");
    QCOMPARE(cleanup.cleanTitle("（求月票）"), "（求月票）"); // nothing would be left
}

// The table that folds most characters alone agrees with ICU on every character of the Basic
// Multilingual Plane, alone and before a combining mark, and on pairs and lone surrogates.
void TestLineCleanup::foldingAgreesWithIcu()
{
    // One long text instead of one per character, so that each character is also folded next to
    // its neighbours. The surrogates are skipped here, since a high and a low one side by side
    // would make a pair.
    QString all;
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        all += QChar(char16_t(c));
        if (c % 7 == 0)
            all += QChar(0x0301); // a mark that composes with many
    }
    all += QStringLiteral("\U0001D400\U0002F800x\u0308"); // 𝐀, a compatibility ideograph
    // The two forms fold differently, Plain dropping the spaces that Regex keeps for \s to match,
    // so each is compared with ICU by itself.
    for (const FoldedLine::Form form : {FoldedLine::Form::Regex, FoldedLine::Form::Plain}) {
        FoldedLine folded;
        folded.fold(all, form);
        QCOMPARE(folded.text().toString(), icuFolded(all, form));
        // Each folded unit comes from the units of one segment, in order.
        qsizetype previous = 0;
        // Starts may repeat, as the three dots of … share one source, and may leave gaps where
        // something was dropped. They may never go back, and no folded unit may come from nothing:
        // replacements are cut from the line by these ranges.
        for (qsizetype i = 0; i < folded.size(); ++i) {
            const auto [start, end] = folded.sourceOf(i, i + 1);
            QVERIFY(start >= previous && end > start && end <= all.size());
            previous = start;
        }
    }
    FoldedLine lone;
    // A low surrogate with no high one before it passes through unchanged and does not disturb the
    // fold of the Ａ after it.
    lone.fold(QString(QChar(0xDC00)) + "Ａ", FoldedLine::Form::Plain);
    QCOMPARE(lone.text().toString(), QString(QChar(0xDC00)) + "a");
    // The quick fold of a line's stored bytes gives the same, or declines the line.
    int quick = 0;
    for (const FoldedLine::Form form : {FoldedLine::Form::Regex, FoldedLine::Form::Plain}) {
        const QuickFold fold(form);
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            // The character stands between a plain letter and an ideograph, so that it is neither
            // first nor last in its line.
            const QString line = QStringLiteral("a") + QChar(char16_t(c)) + QStringLiteral("字");
            const QByteArray stored = line.toUtf8();
            QString folded;
            // False means the line was declined; what the callback has gathered by then is not
            // compared.
            if (fold.fold(stored.constData(), std::size_t(stored.size()),
                          [&](char16_t unit) { folded += QChar(unit); })) {
                QCOMPARE(folded, icuFolded(line, form));
                ++quick;
            }
        }
        const QByteArray composed = QStringLiteral("e\u0301").toUtf8();
        // e and the mark after it compose into one character, which a fold of each character alone
        // would miss, so this line has to be declined.
        QVERIFY(!fold.fold(composed.constData(), std::size_t(composed.size()), [](char16_t) {}));
    }
    // There are 63,487 characters for each form, 126,974 in all, so fewer than 7,000 may be
    // declined. Without this a quick fold that declined everything would pass.
    QVERIFY2(quick > 2 * 60'000, qPrintable(QString::number(quick)));
}

// With its table of next states and, for a set of thousands of phrases, without it.
void TestLineCleanup::phrasesAgreeWithAPlainSearch()
{
    // A fixed seed gives the same phrases and texts in each run, so a failure can be repeated.
    QRandomGenerator random(2016);
    // Makes 1 to most characters, never none: bounded(most) is at most most - 1 and the loop still
    // runs at 0. With only the letters a to d, short phrases often lie inside one another, overlap
    // or are the same, which is where an automaton goes wrong.
    const auto text = [&](int most) {
        QString made;
        for (int i = int(random.bounded(most)); i >= 0; --i)
            made += QChar(char16_t(u'a' + random.bounded(4)));
        return made;
    };
    // A limit of 0 entries leaves no room for the table, so the second pass takes the way without
    // it even for six phrases.
    for (const std::size_t mostTableEntries :
         {CleanupPhrases::defaultMostTableEntries, std::size_t(0)}) {
        for (int round = 0; round < 200; ++round) {
            CleanupPhrases phrases;
            QStringList added;
            for (int i = 0; i < 6; ++i) {
                // The same phrase may come up twice under different ids, and then both ids must be
                // reported.
                added << text(4);
                phrases.add(added.last(), std::uint32_t(i));
            }
            phrases.build(mostTableEntries);
            // 字 is in none of the phrases, so each scan also meets a character the automaton has
            // no step for.
            const QString scanned = text(40) + QStringLiteral("字");
            // Sets, because only which phrases occur matters, not how often or in what order they
            // are reported. Comparing them whole catches a phrase missed as well as one reported
            // wrongly.
            std::set<std::uint32_t> found, expected;
            phrases.scan(scanned, [&](std::uint32_t id) { found.insert(id); });
            for (int i = 0; i < added.size(); ++i)
                if (scanned.contains(added[i]))
                    expected.insert(std::uint32_t(i));
            QCOMPARE(found, expected);
        }
    }
}

// A line that holds none of a rule's literals can be passed over without running the expression. A
// literal that some match could do without would therefore lose matches, while giving none only
// costs speed.
void TestLineCleanup::requiredLiterals_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("literals"); // empty: none known
    QTest::newRow("a run") << "本章未完.*" << QStringList{"本章未完"};
    // \d+ and \s* break the text into 第, 章 and 求月票, and the longest is kept.
    QTest::newRow("the longest run") << R"(第\d+章\s*求月票)" << QStringList{"求月票"};
    // Both 求 and 票 may be missing from a match, which leaves 月 alone.
    QTest::newRow("optional parts do not count") << "(?:求)?月票?" << QStringList{"月"};
    // A match holds one or the other, so both are listed, and a line needs just one of them.
    QTest::newRow("one of each branch")
        << "(本章未完|请点击下一页)" << QStringList{"本章未完", "请点击下一页"};
    // .+ can match without any known text, so nothing is required of the pattern as a whole.
    QTest::newRow("a branch with none") << "本章未完|.+" << QStringList{};
    // b occurs at least once, so "ab" is certain. "abc" is not: "abbc" matches and does not hold
    // it.
    QTest::newRow("a quantified character") << "ab+c" << QStringList{"ab"};
    QTest::newRow("escapes and quoted text") << R"(\Qa.b\E\.com)" << QStringList{"a.b.com"};
    QTest::newRow("folded as lines are") << "UU 看書" << QStringList{"uu看書"};
    QTest::newRow("classes and look-arounds") << "[^本章]未(?=完)" << QStringList{"未"};
    // [Cc], [Oo] and [Mm] each fold to one letter and join into "com". [.．。] still leaves two
    // characters after folding, so it ends a run.
    QTest::newRow("a class of one character, folded")
        << R"([a-z]{2}[.．。]\s*[Cc][Oo][Mm])" << QStringList{"com"};
    QTest::newRow("a class of a few") << "^[=~—]{6,}$" << QStringList{"=", "~", "—"};
    // Spaces are folded away from the text the literals are looked for in, so a match made of
    // blanks would leave nothing to find.
    QTest::newRow("a class that may be a blank") << "[ 　x]+" << QStringList{};
    QTest::newRow("nothing literal") << R"(^\s*$)" << QStringList{};
    // Under (?x) the blanks in a pattern are not part of what it matches, so its text cannot be
    // read off as it stands.
    QTest::newRow("blanks mean something else") << "(?x) a b c" << QStringList{};
    // At least one 广告 must be there, and it is longer than the x. With {0,3} in the next row only
    // the x is certain.
    QTest::newRow("a repeat of at least one") << "(?:广告){1,3}x" << QStringList{"广告"};
    QTest::newRow("a repeat of none") << "(?:广告){0,3}x" << QStringList{"x"};
}

void TestLineCleanup::requiredLiterals()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, literals);
    const std::optional<QStringList> found = RequiredLiterals(pattern);
    // No literals known and an empty list count as the same here.
    QCOMPARE(found.value_or(QStringList()), literals);
}

// Patterns are matched against folded lines, so their own text has to be folded too, without any
// folded character turning into syntax.
void TestLineCleanup::foldedPatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("folded");
    QTest::newRow("full-width parentheses become text") << "（加更）$"
                                                        << R"(\(加更\)$)";
    // The full-width parenthesis is written by its code, while the half-width one, already as it
    // should be, is left as typed.
    QTest::newRow("in a class, by its code") << "[（(]"
                                             << R"([\x{28}(])";
    // Folded to a bare colon the class would read "[::]", and "[:" can open a named property such
    // as [:alpha:].
    QTest::newRow("no property made of a colon") << "[:：]"
                                                 << R"([:\x{3a}])";
    QTest::newRow("ranges of full-width letters") << "[Ａ-Ｚ０-９]+"
                                                  << "[A-Z0-9]+";
    // The + has to repeat all three dots and not just the last. The group does not capture, so $1
    // and the rest keep their numbers.
    QTest::newRow("several characters stay one") << "…+"
                                                 << R"((?:\.\.\.)+)";
    QTest::newRow("escapes keep their meaning") << R"(\d\(\p{Han})"
                                                << R"(\d\(\p{Han})";
    // The backslash goes along with the width: "\d" would match any digit, where the pattern asks
    // for the letter.
    QTest::newRow("an escaped full-width character") << R"(\ｄ)"
                                                     << "d";
    QTest::newRow("a character by its code") << R"(\uFF08\u4e00)"
                                             << R"(\(\u4e00)";
    // The quoting marks go, and each character in them that could be syntax is escaped by itself
    // after folding.
    QTest::newRow("quoted text") << R"(\Q（.）\E)"
                                 << R"(\(\.\))";
}

void TestLineCleanup::foldedPatterns()
{
    QFETCH(QString, pattern);
    QFETCH(QString, folded);
    QCOMPARE(FoldedPattern(pattern), folded);
}

// Needs no display: the program runs with a QCoreApplication.
QTEST_GUILESS_MAIN(TestLineCleanup)
#include "tst_linecleanup.moc"
