/*
 * Applies replacement rules to a book's lines and keeps, rewrites or deletes each line. For each
 * line clean first asks cheap questions of the stored bytes, through quickGather and
 * everywhereFinds, and copies the line when no rule can touch it. Otherwise the line is decoded
 * and cleanLine runs the candidate rules in rule order, each on the result of the one before.
 * Folded texts, candidate lists and counts of exceeded limits are members reused between lines, so
 * one object must not be used by two threads at once.
 */
#include "LineCleanup.h"

#include "text/LineList.h"
#include "text/StoredText.h"

#include <algorithm>

namespace txtmerge {

namespace {

// Whether a rule's scope lets it apply to a book of this name, as legado looks it up: a scope
// (or an excluded one) names books, one within it, by text.
bool appliesToBook(const ReplaceRule& rule, const QString& bookName)
{
    const auto names = [&](const QString& scope) {
        return !bookName.isEmpty() && scope.contains(bookName);
    };
    // A blank scope means every book. An unnamed book gets no rule that has a scope, and is never
    // excluded; for the scope "甲书,乙书" the book "乙书" is found as a part of the text.
    if (!rule.scope.trimmed().isEmpty() && !names(rule.scope))
        return false;
    return !names(rule.excludeScope);
}

bool isBlank(QStringView text)
{
    // An empty text counts as blank as well, which is how a line that the rules emptied comes to
    // be deleted.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

LineCleanup::LineCleanup(std::shared_ptr<const CleanupRules> rules, const QString& bookName)
    : m_rules(std::move(rules))
{
    const std::size_t count = m_rules->rules().size();
    // These four lists are indexed by rule number, as in m_rules->rules(), and keep this size.
    m_forTitles.resize(count);
    m_forOthers.resize(count);
    m_exceeded.resize(count);
    m_seen.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ReplaceRule& rule = m_rules->rules()[i].read;
        const bool book = appliesToBook(rule, bookName);
        m_forTitles[i] = book && rule.scopeTitle;
        m_forOthers[i] = book && rule.scopeContent;
        // Set once any rule treats titles and other lines differently; while it is false, clean
        // need not ask whether a line is a title.
        m_needsTitles = m_needsTitles || m_forTitles[i] != m_forOthers[i];
    }
    // Stays false when no rule of everywhere() applies to this book, which spares clean the search
    // in everywhereFinds.
    for (const std::uint32_t rule : m_rules->everywhere())
        m_everywhere = m_everywhere || m_forTitles[rule] || m_forOthers[rule];
}

LineCleanup::~LineCleanup() = default;

// Collects the rules worth trying on the text now in m_plain, so the caller must have folded the
// current text in Plain form before.
void LineCleanup::gather(bool title)
{
    const std::vector<std::uint8_t>& applies = title ? m_forTitles : m_forOthers;
    m_candidates.clear();
    const auto take = [&](std::uint32_t rule) {
        // m_seen keeps a rule that is reported more than once from being listed twice, and a rule
        // at its limit of exceeded runs is no longer taken.
        if (applies[rule] && !m_seen[rule] && m_exceeded[rule] < mostExceeded) {
            m_seen[rule] = 1;
            m_candidates.push_back(rule);
        }
    };
    m_rules->candidates(m_plain.text(), take);
    for (const std::uint32_t rule : m_rules->everywhere())
        take(rule);
    // Only the marks set in this call are cleared, which costs as much as the candidates and not
    // as all the rules.
    for (const std::uint32_t rule : m_candidates)
        m_seen[rule] = 0;
    // cleanLine finds its next rule by binary search, and rule order is the order of application,
    // so the list must be sorted.
    std::sort(m_candidates.begin(), m_candidates.end());
}

// Whether the line is a title is not known yet, so rules for either sort are taken and takeQuick
// narrows them later. When this returns false, m_quick is not relied on: cleanLine then gathers
// from the folded text. Rules of everywhere() are left to everywhereFinds and takeQuick.
bool LineCleanup::quickGather(const LineList::Bytes& line)
{
    m_quick.clear();
    const bool quick = m_rules->quickCandidates(line.data, line.size, [&](std::uint32_t rule) {
        if (!m_seen[rule] && (m_forTitles[rule] || m_forOthers[rule]) &&
            m_exceeded[rule] < mostExceeded) {
            m_seen[rule] = 1;
            m_quick.push_back(rule);
        }
    });
    for (const std::uint32_t rule : m_quick)
        m_seen[rule] = 0;
    return quick;
}

// Answers only whether the line needs the full way; nothing is replaced here, and cleanLine runs
// the rules again.
bool LineCleanup::everywhereFinds(const LineList::Bytes& line)
{
    m_everywhereText.clear();
    if (!m_quickRegex)
        m_quickRegex.emplace(FoldedLine::Form::Regex);
    if (!m_quickRegex->fold(line.data, line.size,
                            [&](char16_t unit) { m_everywhereText.push_back(unit); }))
        return true; // to be folded whole: the full way
    // Whether the line is a title is asked only of a line a rule finds something in: the test
    // may run every heading rule.
    const QStringView text(m_everywhereText.data(), qsizetype(m_everywhereText.size()));
    for (const std::uint32_t rule : m_rules->everywhere()) {
        if (!(m_forTitles[rule] || m_forOthers[rule]) || m_exceeded[rule] >= mostExceeded)
            continue;
        RuleMatcher matcher(*m_rules->rules()[rule].regex, timeLimit);
        matcher.setText(text);
        // A search that exceeds its limit counts as a find, so that the line reaches cleanLine,
        // where the excess is counted and reported.
        if (matcher.findNext() != RuleMatcher::Outcome::NotFound)
            return true;
    }
    return false;
}

bool LineCleanup::scopeMatters(bool quickGathered) const
{
    if (!m_needsTitles)
        return false;
    // Without a reliable m_quick the candidates are unknown, so any of them might depend on the
    // title.
    if (!quickGathered)
        return true;
    const auto differs = [&](std::uint32_t rule) { return m_forTitles[rule] != m_forOthers[rule]; };
    return std::any_of(m_quick.begin(), m_quick.end(), differs) ||
           std::any_of(m_rules->everywhere().begin(), m_rules->everywhere().end(), differs);
}

void LineCleanup::takeQuick(bool title)
{
    const std::vector<std::uint8_t>& applies = title ? m_forTitles : m_forOthers;
    m_candidates.clear();
    for (const std::uint32_t rule : m_quick)
        if (applies[rule])
            m_candidates.push_back(rule);
    // quickGather has already checked the limit for the rules in m_quick; those of everywhere()
    // are checked only here.
    for (const std::uint32_t rule : m_rules->everywhere())
        if (applies[rule] && m_exceeded[rule] < mostExceeded)
            m_candidates.push_back(rule);
    std::sort(m_candidates.begin(), m_candidates.end());
}

// Searches the folded text but builds out from the original, so characters outside the matches
// keep their own form. With "广告" replaced by nothing, "x广告y" copies "x", skips the match and
// copies "y" at the end.
bool LineCleanup::applyPlain(const CleanupRules::Rule& rule, QStringView text, QString& out)
{
    // After a quick gather the folding is put off until a plain rule needs it, so a line that
    // meets only regular expressions is spared it.
    if (!m_plainFolded) {
        m_plain.fold(text, FoldedLine::Form::Plain);
        m_plainFolded = true;
    }
    const QStringView folded = m_plain.text();
    out.clear();
    qsizetype copied = 0;
    bool found = false;
    // Each search goes on behind the last match, so matches do not overlap: "aa" is found once in
    // "aaa".
    for (qsizetype at = folded.indexOf(rule.folded); at >= 0;
         at = folded.indexOf(rule.folded, at + rule.folded.size())) {
        auto [start, end] = m_plain.sourceOf(at, at + rule.folded.size());
        // Matches apart in the folded text may map to source ranges that touch the same
        // characters; starting no earlier than copied keeps the slice length from going negative
        // and text from being put out twice.
        start = std::max(start, copied);
        out += text.sliced(copied, start - copied);
        out += rule.read.replacement;
        copied = std::max(copied, end);
        found = true;
    }
    out += text.sliced(copied);
    return found;
}

// Replaces every match of one regular expression. For "(\d+)" with the replacement "<$1>", "a12b"
// yields "a", then "<", "12" and ">", then the rest "b".
RuleMatcher::Outcome LineCleanup::applyRegex(std::size_t number, QStringView text, QString& out)
{
    const CleanupRules::Rule& rule = m_rules->rules()[number];
    // About a tenth of a microsecond to make: less than a find.
    const auto matcher = std::make_unique<RuleMatcher>(*rule.regex, timeLimit);
    // The text folded once for all the regular expressions it meets, and the way back to it
    // only once one finds something.
    if (m_regexFolded == Folded::Not) {
        m_regex.fold(text, FoldedLine::Form::Regex, false);
        m_regexFolded = Folded::Text;
    }
    matcher->setText(m_regex.text());
    if (m_regexFolded == Folded::Text) {
        // The first search runs on a fold without the way back to the source. Only after a find is
        // the text folded again with it, and setText then starts the search over, so the match is
        // met again in the loop.
        const RuleMatcher::Outcome first = matcher->findNext();
        if (first != RuleMatcher::Outcome::Found)
            return first;
        m_regex.fold(text, FoldedLine::Form::Regex);
        m_regexFolded = Folded::WithSources;
        matcher->setText(m_regex.text());
    }
    out.clear();
    qsizetype copied = 0;
    RuleMatcher::Outcome found = RuleMatcher::Outcome::NotFound;
    for (;;) {
        const RuleMatcher::Outcome outcome = matcher->findNext();
        // out is half built at this point; the caller must drop it, as cleanLine does by returning
        // the line's fate at once.
        if (outcome == RuleMatcher::Outcome::Exceeded)
            return outcome;
        if (outcome == RuleMatcher::Outcome::NotFound)
            break;
        found = outcome;
        auto [start, end] = m_regex.sourceOf(matcher->start(), matcher->end());
        start = std::max(start, copied);
        // This keeps the range from running backwards when its start was moved up to copied; an
        // empty match has nothing to skip and just inserts the replacement.
        end = std::max(end, start);
        out += text.sliced(copied, start - copied);
        for (const CleanupRules::Part& part : rule.replacement) {
            if (part.group < 0) {
                out += part.text;
                continue;
            }
            const qsizetype from = matcher->start(part.group);
            if (from < 0)
                continue; // a group that took no part puts nothing
            // The group is copied from the original text, not from the folded one, so what it puts
            // back keeps its own characters.
            const auto [groupStart, groupEnd] = m_regex.sourceOf(from, matcher->end(part.group));
            out += text.sliced(groupStart, groupEnd - groupStart);
        }
        copied = std::max(copied, end);
    }
    out += text.sliced(copied);
    return found;
}

LineCleanup::Fate LineCleanup::cleanLine(QStringView line, bool title, QString& text,
                                         qsizetype lineIndex, Outcome* outcome, bool keepTexts,
                                         bool quickGathered)
{
    // The regex fold belongs to the text of an earlier call and must not be matched for this line.
    m_regexFolded = Folded::Not;
    if (quickGathered) {
        takeQuick(title);
        // m_plain may still hold another line here; marking it stale makes applyPlain fold this
        // one when needed.
        m_plainFolded = false;
    } else {
        m_plain.fold(line, FoldedLine::Form::Plain);
        m_plainFolded = true;
        gather(title);
    }
    if (m_candidates.empty())
        return Fate::Kept;
    // Remembered so that the hits of this line can be taken back if a later rule exceeds its
    // limit.
    const std::size_t hitsBefore = outcome ? outcome->hits.size() : 0;
    text = line.toString();
    bool changed = false;
    for (std::size_t tried = 0; tried < m_rules->rules().size();) {
        // The first candidate not tried yet; after a change the candidates are those of the new
        // text, and only the rules after the one that changed it are tried.
        const auto next = std::lower_bound(m_candidates.begin(), m_candidates.end(), tried);
        if (next == m_candidates.end())
            break;
        const std::uint32_t number = *next;
        const CleanupRules::Rule& rule = m_rules->rules()[number];
        bool found;
        if (rule.regex) {
            const RuleMatcher::Outcome result = applyRegex(number, text, m_applied);
            if (result == RuleMatcher::Outcome::Exceeded) {
                // Once this count reaches mostExceeded, the gathering methods leave the rule out
                // for the lines that follow.
                ++m_exceeded[number];
                if (outcome) {
                    // The line is kept whole, so changes that earlier rules made to it are dropped
                    // together with their hits.
                    outcome->hits.resize(hitsBefore);
                    outcome->exceeded.push_back({lineIndex, int(number)});
                }
                return Fate::Exceeded;
            }
            found = result == RuleMatcher::Outcome::Found;
        } else {
            found = applyPlain(rule, text, m_applied);
        }
        tried = number + 1;
        // A match replaced by the same text is no change: it gives no hit and saves gathering
        // anew.
        if (!found || m_applied == text)
            continue;
        if (outcome) {
            Hit hit;
            hit.line = lineIndex;
            hit.rule = int(number);
            if (keepTexts) {
                hit.before = text;
                hit.after = m_applied;
            }
            outcome->hits.push_back(std::move(hit));
        }
        text.swap(m_applied);
        changed = true;
        // The change may have made or removed matches for later rules, so the text is folded and
        // its candidates gathered again; the regex fold is stale for the same reason.
        m_plain.fold(text, FoldedLine::Form::Plain);
        m_plainFolded = true;
        m_regexFolded = Folded::Not;
        gather(title);
    }
    if (!changed)
        return Fate::Kept;
    if (isBlank(text)) {
        // A change has always added a hit when there is an outcome, so back() exists; the last
        // rule to change the line is the one marked. A line that was blank from the start and met
        // no change is kept.
        if (outcome)
            outcome->hits.back().deleted = true;
        return Fate::Deleted;
    }
    return Fate::Rewritten;
}

void LineCleanup::clean(const LineList& in, LineList& out, CleanupTitles* titles,
                        bool firstContinues, bool lastOpen, bool keepTexts, Outcome& outcome,
                        const std::vector<std::uint8_t>* givenUp)
{
    // A rule given up is one that ran past its limit too often.
    for (std::size_t rule = 0; rule < m_exceeded.size(); ++rule)
        m_exceeded[rule] = givenUp && (*givenUp)[rule] ? mostExceeded : 0;
    out.Clear();
    out.noteLoneSurrogates(in.mayHoldLoneSurrogates());
    out.reserveFor(in);
    const qsizetype count = in.Count();
    outcome.lines += count;
    QString text;
    for (qsizetype i = 0; i < count; ++i) {
        const LineList::Bytes line = in.storedBytes(i);
        // These lines are copied as stored without any rule seeing them, though they still count
        // in outcome.lines.
        if ((i == 0 && firstContinues) || (i == count - 1 && lastOpen) || line.size > mostBytes) {
            out.AddStored(line.data, line.size);
            continue;
        }
        const bool quick = quickGather(line);
        // The line is skipped only if the quick way was conclusive and found no rule.
        // everywhereFinds stands last because it runs regular expressions.
        if (quick && m_quick.empty() && (!m_everywhere || !everywhereFinds(line))) {
            out.AddStored(line.data, line.size);
            continue;
        }
        // The buffer has one unit for each stored byte, and the view is then cut to the units
        // really written.
        m_units.resize(line.size);
        const std::size_t units = storedtext::toUtf16(line.data, line.size, m_units.data());
        const QStringView view(m_units.data(), qsizetype(units));
        // isTitle comes last since it may be costly. Without titles every line is treated as not
        // being one.
        const bool title = titles && scopeMatters(quick) && titles->isTitle(line.data, line.size);
        switch (cleanLine(view, title, text, i, &outcome, keepTexts, quick)) {
        case Fate::Kept:
        case Fate::Exceeded:
            out.AddStored(line.data, line.size);
            break;
        case Fate::Rewritten: {
            ++outcome.rewritten;
            const qsizetype before = out.Count();
            out.AddText(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
            if (out.Count() != before + 1)
                outcome.reshaped.emplace_back(i, out.Count() - before);
            break;
        }
        case Fate::Deleted:
            ++outcome.deleted;
            outcome.reshaped.emplace_back(i, 0);
            break;
        }
    }
}

QString LineCleanup::cleanTitle(const QString& title)
{
    QString text;
    // Only a rewritten title is returned. One the rules would blank out, or on which a rule
    // exceeds its limit, comes back unchanged.
    if (cleanLine(title, true, text, 0, nullptr, false, false) != Fate::Rewritten)
        return title;
    return text;
}

std::size_t LineCleanup::memoryUsed() const
{
    // Capacities are counted, not sizes, because these buffers keep their memory between lines; a
    // QString's capacity is in units of two bytes.
    return m_plain.memoryUsed() + m_regex.memoryUsed() + m_units.capacity() * sizeof(char16_t) +
           std::size_t(m_applied.capacity()) * 2;
}

} // namespace txtmerge
