// Runs the cleanup rules of a rules file of arbitrary bytes on lines of arbitrary bytes: the
// first line of the input splits off as the rules (legado's replace-rule JSON), the rest are the
// lines. Reading and compiling the rules either gives a set or says what is wrong and where; the
// set cleans the lines, and what it does must hold together: a line no rule changed comes out
// byte for byte, no line comes out blank that a rule made, and every line a regular expression
// finds something in holds one of the literals its matches need (the prefilter never hides a
// line from a rule). The folding agrees with ICU on every line, and the quick fold with the
// whole one where it takes the line.

#include "FuzzSupport.h"
#include "IcuFolded.h"

#include "rules/CleanupFolding.h"
#include "rules/CleanupLiterals.h"
#include "rules/CleanupRules.h"
#include "rules/LineCleanup.h"
#include "rules/ReplaceRuleFile.h"
#include "text/LineList.h"


#include <QStringList>

#include <cstdint>
#include <set>

using namespace txtmerge;

namespace {


void checkFolding(const LineList& lines)
{
    for (const FoldedLine::Form form : {FoldedLine::Form::Regex, FoldedLine::Form::Plain}) {
        const QuickFold quick(form);
        for (qsizetype i = 0; i < lines.Count(); ++i) {
            const QString line = lines[i];
            FoldedLine folded;
            folded.fold(line, form);
            FUZZ_CHECK(folded.text().toString() == icuFolded(line, form), unitsHex(line));
            const LineList::Bytes stored = lines.storedBytes(i);
            QString quickly;
            if (quick.fold(stored.data, stored.size,
                           [&](char16_t unit) { quickly += QChar(unit); }))
                FUZZ_CHECK(quickly == folded.text().toString(), unitsHex(line));
        }
    }
}

// Every line a regular expression finds something in holds one of the literals it needs.
void checkLiterals(const CleanupRules& rules, const LineList& lines)
{
    for (const CleanupRules::Rule& rule : rules.rules()) {
        if (!rule.regex || rule.everywhere)
            continue;
        const std::optional<QStringList> literals =
            RequiredLiterals(FoldedPattern(rule.read.pattern));
        FUZZ_CHECK(literals.has_value(), rule.read.pattern);
        for (qsizetype i = 0; i < lines.Count(); ++i) {
            FoldedLine regex;
            regex.fold(lines[i], FoldedLine::Form::Regex);
            RuleMatcher matcher(*rule.regex, LineCleanup::timeLimit);
            matcher.setText(regex.text());
            if (matcher.findNext() != RuleMatcher::Outcome::Found)
                continue;
            const QString plain = FoldedText(lines[i], FoldedLine::Form::Plain);
            bool holds = false;
            for (const QString& literal : *literals)
                holds = holds || plain.contains(literal);
            FUZZ_CHECK(holds, rule.read.pattern + u' ' + unitsHex(lines[i]));
        }
    }
}

void checkCleanup(const std::shared_ptr<const CleanupRules>& rules, const LineList& lines)
{
    LineCleanup cleanup(rules, QStringLiteral("书"));
    LineList out;
    LineCleanup::Outcome outcome;
    cleanup.clean(lines, out, nullptr, false, false, true, outcome);
    FUZZ_CHECK(outcome.lines == lines.Count(), QString::number(outcome.lines));
    std::set<qsizetype> changed;
    for (const LineCleanup::Hit& hit : outcome.hits) {
        FUZZ_CHECK(hit.line >= 0 && hit.line < lines.Count(), QString::number(hit.line));
        FUZZ_CHECK(hit.before != hit.after, hit.before);
        changed.insert(hit.line);
    }
    // The lines out, each from its line in: as it was unless a rule changed it, and never blank
    // when one did.
    qsizetype at = 0;
    std::size_t reshaped = 0;
    for (qsizetype i = 0; i < lines.Count(); ++i) {
        qsizetype made = 1;
        if (reshaped < outcome.reshaped.size() && outcome.reshaped[reshaped].first == i)
            made = outcome.reshaped[reshaped++].second;
        FUZZ_CHECK(at + made <= out.Count(), QString::number(i));
        if (!changed.count(i)) {
            FUZZ_CHECK(made == 1, QString::number(i));
            const LineList::Bytes before = lines.storedBytes(i), after = out.storedBytes(at);
            FUZZ_CHECK(QByteArrayView(before.data, qsizetype(before.size)) ==
                           QByteArrayView(after.data, qsizetype(after.size)),
                       unitsHex(lines[i]));
        } else if (made == 1) {
            FUZZ_CHECK(!out[at].trimmed().isEmpty(), unitsHex(lines[i]));
        }
        at += made;
    }
    FUZZ_CHECK(at == out.Count(), QString::number(out.Count()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\n');
    const QByteArray json = split < 0 ? input : input.first(split);
    LineList lines;
    if (split >= 0) {
        const QByteArray text = input.sliced(split + 1);
        lines.AddUtf8Text(text.constData(), std::size_t(text.size()));
    }
    checkFolding(lines);
    QString error;
    const std::optional<std::vector<ReplaceRule>> read = ParseReplaceRules(json, "fuzz", error);
    if (!read) {
        FUZZ_CHECK(error.startsWith(u"'fuzz': "), error);
        return 0;
    }
    QStringList warnings;
    const std::shared_ptr<const CleanupRules> rules =
        CleanupRules::compile({*read}, error, warnings);
    if (!rules) {
        FUZZ_CHECK(error.startsWith(u"rule ") || error.startsWith(u"'fuzz': "), error);
        return 0;
    }
    checkLiterals(*rules, lines);
    checkCleanup(rules, lines);
    return 0;
}
