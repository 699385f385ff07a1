// Runs the heading rules on a rules file and a text of arbitrary bytes: the first line of the
// input splits off as the rules (a legado TOC-rule list, JSON), the rest are the lines of a book.
// Reading the rules either gives a set or says where the text is wrong; the shipped rules and the
// set read then find headings in the lines, and what they find must hold together: each heading
// is a line given, short enough to be one, its title that line without its blanks, its level
// never more than one below the heading before it, volumes at the top; and the same headings when
// the lines come as stored UTF-8, as a merge hands them over.

#include "FuzzSupport.h"

#include "rules/HeadingFinder.h"
#include "rules/HeadingRuleSet.h"

#include <QStringList>

#include <cstdint>
#include <vector>

using namespace txtmerge;

namespace {

QStringView trimmed(QStringView text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\u3000'; };
    while (!text.isEmpty() && blank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text;
}

void check(const QStringList& lines, const HeadingRuleSet& rules)
{
    const FoundHeadings found = FindHeadings(lines, rules);
    FUZZ_CHECK(found.rule.isEmpty() == (found.count == 0), found.rule);
    FUZZ_CHECK(!found.rule.isEmpty() || found.headings.empty(), found.rule);
    int last = 0;
    qsizetype before = -1;
    for (const auto& [line, heading] : found.headings) {
        FUZZ_CHECK(line > before && line < lines.size(), QString::number(line));
        before = line;
        const QStringView text = trimmed(lines[line]);
        FUZZ_CHECK(heading.title == text, unitsHex(heading.title));
        FUZZ_CHECK(text.size() <= HeadingRuleSet::mostCharacters, unitsHex(text));
        FUZZ_CHECK(heading.level >= 1 && heading.level <= last + 1, QString::number(heading.level));
        FUZZ_CHECK(heading.kind != HeadingKind::Volume || heading.level == 1, heading.title);
        last = heading.level;
    }
    // A merge hands the finder stored UTF-8, whose sieves read the bytes: the same headings.
    HeadingFinder finder(rules);
    std::vector<QByteArray> bytes;
    for (const QString& line : lines)
        bytes.push_back(line.toUtf8());
    for (const QByteArray& line : bytes)
        finder.sample(line.constData(), std::size_t(line.size()));
    finder.choose();
    std::size_t next = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<Heading> heading = finder.headingOf(
            bytes[std::size_t(i)].constData(), std::size_t(bytes[std::size_t(i)].size()));
        const bool expected = next < found.headings.size() && found.headings[next].first == i;
        FUZZ_CHECK(bool(heading) == expected, unitsHex(lines[i]));
        if (heading) {
            const Heading& text = found.headings[next++].second;
            FUZZ_CHECK(heading->title == text.title && heading->level == text.level &&
                           heading->kind == text.kind,
                       unitsHex(lines[i]));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\n');
    const QByteArray json = split < 0 ? input : input.first(split);
    const QStringList lines =
        QString::fromUtf8(split < 0 ? QByteArray() : input.sliced(split + 1)).split(u'\n');
    static const HeadingRuleSet shipped = HeadingRuleSet::shipped();
    check(lines, shipped);
    QString error;
    QStringList skipped;
    if (const std::optional<HeadingRuleSet> rules = HeadingRuleSet::ofJson(json, error, skipped))
        check(lines, *rules);
    else
        FUZZ_CHECK(error.startsWith(u"line ") || error.startsWith(u"rule "), error);
    return 0;
}
