/*
 * Cleans each piece of a merge in two steps and keeps what is needed to name its lines by their
 * numbers as read. The first step, clean, works on a worker's own matchers and leaves its findings
 * in an Outcome; the second, inOrder, takes that Outcome on the merge's thread, where the counts
 * and the reports run on from piece to piece. The steps share m_givenUpFrom, which inOrder sets
 * and the workers read before each piece. The line map that inOrder builds for a rules report is
 * what lineAsRead answers from, so a file's pieces must have gone through inOrder first.
 */
#include "PieceCleanup.h"

#include "book/BookTitle.h"
#include "BookOutput.h"
#include "conversion/ScriptConversion.h"
#include "io/LineReadAhead.h"
#include "MergeControl.h"
#include "rules/CleanupRules.h"
#include "rules/HeadingFinder.h"
#include "rules/RulesReport.h"

#include <QFileInfo>

namespace txtmerge {

// The headings as the rules' title scope sees them: lines any heading rule finds (a finder keeps
// matchers: one each).
class PieceCleanup::Titles final : public CleanupTitles
{
public:
    explicit Titles(const HeadingRuleSet& rules) : m_finder(rules) {}
    bool isTitle(const char* line, std::size_t size) override
    {
        return m_finder.titleByAnyRule(line, size).has_value();
    }

private:
    HeadingFinder m_finder;
};

namespace {

// The name a rule's scope is looked up by: the book's title, as the book takes it (see
// BookOutput), or a text's name without its extension.
QString bookNameOf(const MergeJob& job)
{
    if (!job.bookTitle.isEmpty())
        return job.bookTitle;
    // With a descriptor the output has no file name to go by, so the first input's name stands in,
    // and an empty list gives an empty name.
    if (job.outputDescriptor >= 0)
        return job.files.isEmpty() ? QString() : ChapterTitleOfFileName(job.files.first().name);
    return TitleAndAuthorOfName(ChapterTitleOfFileName(QFileInfo(job.outputPath).fileName())).title;
}

// The rule as the report and the warnings name it.
QString labelOf(const ReplaceRule& rule)
{
    return rule.name.isEmpty() ? QStringLiteral("%1 #%2").arg(rule.file).arg(rule.number)
                               : rule.name;
}

} // namespace

namespace {

// Which lines are headings matters to --drop-repeated-title, and to rules for headings alone or
// for the other lines alone; the shipped heading rules are compiled only then, for a text.
bool needsHeadings(const MergeJob& job)
{
    return job.dropRepeatedTitle || (job.cleanupRules && job.cleanupRules->scopesDiffer());
}

// Null when the caller brought its own rules or nothing asks for headings.
std::unique_ptr<HeadingRuleSet> shippedUnless(const MergeJob& job, const HeadingRuleSet* headings)
{
    if (headings || !needsHeadings(job))
        return nullptr;
    return std::make_unique<HeadingRuleSet>(HeadingRuleSet::shipped());
}

} // namespace

// m_shippedHeadings is declared before m_headings and so is made first; m_headings may point into
// it, and swapping the two members would leave it reading an unmade pointer.
PieceCleanup::PieceCleanup(const MergeJob& job, MergeControl& control, unsigned workers,
                           ScriptConversion* conversion, const HeadingRuleSet* headings)
    : m_job(job), m_control(control), m_conversion(conversion),
      m_shippedHeadings(shippedUnless(job, headings)),
      m_headings(!needsHeadings(job) ? nullptr
                 : headings          ? headings
                                     : m_shippedHeadings.get()),
      m_bookName(bookNameOf(job))
{
    if (job.cleanupRules) {
        m_cleanups.resize(std::max(workers, 1u));
        m_titles.resize(std::max(workers, 1u));
        m_names = std::make_unique<LineCleanup>(job.cleanupRules, m_bookName);
        const std::size_t rules = job.cleanupRules->rules().size();
        m_exceededTold.resize(rules);
        m_exceededLines.resize(rules);
        m_givenUpTold.resize(rules);
        // Atomics can be neither copied nor moved, so they live in an array of fixed size and not
        // in a vector. UINT64_MAX stands for a rule not given up, as no piece's sequence gets
        // there.
        m_givenUpFrom = std::make_unique<std::atomic<std::uint64_t>[]>(rules);
        for (std::size_t rule = 0; rule < rules; ++rule)
            m_givenUpFrom[rule].store(UINT64_MAX, std::memory_order_relaxed);
        m_givenUp.resize(std::max(workers, 1u), std::vector<std::uint8_t>(rules));
    }
    if (job.dropRepeatedTitle) {
        // m_headings is not null here, as dropRepeatedTitle alone makes needsHeadings true.
        m_inOrderTitles = std::make_unique<Titles>(*m_headings);
        m_repeatedTitle = std::make_unique<CleanupRepeatedTitle>(*m_inOrderTitles);
    }
}

// Defined here because the header only declares Titles and HeadingRuleSet, and the unique_ptrs
// need the whole types to delete them.
PieceCleanup::~PieceCleanup() = default;

bool PieceCleanup::wanted(const MergeJob& job)
{
    return (job.cleanupRules && !job.cleanupRules->empty()) || job.dropRepeatedTitle;
}

std::uint64_t PieceCleanup::memoryOf(const MergeJob& job)
{
    return job.cleanupRules ? job.cleanupRules->memoryUsed() : 0;
}

void PieceCleanup::clean(LinePiece& piece, std::uint64_t sequence, unsigned worker,
                         LineCleanup::Outcome& outcome)
{
    outcome.clear();
    if (!m_job.cleanupRules || piece.skipped) {
        outcome.lines = piece.lines.Count();
        return;
    }
    std::unique_ptr<LineCleanup>& cleanup = m_cleanups[worker];
    if (!cleanup) {
        cleanup = std::make_unique<LineCleanup>(m_job.cleanupRules, m_bookName);
        if (m_headings)
            m_titles[worker] = std::make_unique<Titles>(*m_headings);
    }
    std::vector<std::uint8_t>& givenUp = m_givenUp[worker];
    // The flags are worked out anew for each piece from its sequence, not from when the worker
    // gets to it, so the result is the same for any number of workers.
    for (std::size_t rule = 0; rule < givenUp.size(); ++rule)
        givenUp[rule] = m_givenUpFrom[rule].load(std::memory_order_relaxed) <= sequence;
    LineList cleaned;
    cleanup->clean(piece.lines, cleaned, m_titles[worker].get(), piece.firstLineContinues,
                   piece.lastLineOpen, told(), outcome, &givenUp);
    piece.lines.swap(cleaned);
}

void PieceCleanup::inOrder(LinePiece& piece, std::uint64_t sequence,
                           const LineCleanup::Outcome& outcome)
{
    // A skipped piece leaves the counts alone and begins no entry in m_readLines, so lineAsRead's
    // file index counts only the files that were not skipped.
    if (piece.skipped)
        return;
    m_dropped.clear();
    const MergeJob::Input& input = m_job.files[piece.file];
    if (piece.first)
        m_linesBefore = 0;
    // The number of the piece's first line in its file, from 1.
    const qint64 first = m_linesBefore + 1 - (piece.firstLineContinues ? 1 : 0);
    // A line cut between two pieces is counted once. After a first piece of 100 lines, a second of
    // 50 that continues the last one has first = 100 and brings the count to 149.
    m_linesBefore += outcome.lines - (piece.firstLineContinues ? 1 : 0);
    if (m_job.cleanupRules) {
        const std::vector<CleanupRules::Rule>& rules = m_job.cleanupRules->rules();
        for (std::size_t rule = 0; rule < rules.size(); ++rule) {
            // Told at the first piece the rule is no longer tried on, not when the limit is
            // reached; a merge that ends before that piece says nothing of it.
            if (m_givenUpTold[rule] ||
                m_givenUpFrom[rule].load(std::memory_order_relaxed) > sequence)
                continue;
            m_givenUpTold[rule] = 1;
            if (m_control.ruleGivenUp)
                m_control.ruleGivenUp(labelOf(rules[rule].read), input.name, first);
        }
        for (const LineCleanup::Exceeded& exceeded : outcome.exceeded) {
            const auto rule = std::size_t(exceeded.rule);
            // Equality sets the mark once, since the count only grows. When the tenth such line is
            // in piece 5, the mark is 69: pieces 6 to 68 still try the rule, 69 and later do not.
            if (++m_exceededLines[rule] == mostExceeded)
                m_givenUpFrom[rule].store(sequence + givenUpAfter, std::memory_order_relaxed);
            if (m_exceededTold[std::size_t(exceeded.rule)])
                continue;
            m_exceededTold[std::size_t(exceeded.rule)] = 1;
            if (m_control.ruleExceeded)
                m_control.ruleExceeded(labelOf(rules[std::size_t(exceeded.rule)].read), input.name,
                                       first + exceeded.line);
        }
        if (told())
            for (const LineCleanup::Hit& hit : outcome.hits)
                tell(input.name, first + hit.line, labelOf(rules[std::size_t(hit.rule)].read),
                     hit.before, hit.after);
    }
    if (!m_repeatedTitle) {
        mapReadLines(piece, outcome, first);
        return;
    }
    if (piece.first) {
        QString fromName;
        if (m_job.book) {
            // The lines arrive here cleaned and then converted, so the name goes through the same
            // steps in the same order; otherwise a repeated title would not match it.
            fromName = shownName(input.name);
            if (m_conversion)
                fromName = m_conversion->convert(fromName);
            fromName = ChapterTitleOfFileName(fromName);
        }
        m_repeatedTitle->fileBegins(fromName);
    }
    // take removes the dropped lines from the piece, and their text is still needed for the report
    // below.
    const LineList before = told() ? piece.lines : LineList();
    m_repeatedTitle->take(piece.lines, piece.firstLineContinues, piece.lastLineOpen, m_dropped);
    mapReadLines(piece, outcome, first);
    if (!told())
        return;
    // The place among the lines as read of a line as cleaned: the lines the rules deleted or
    // made several of come between.
    const auto placeRead = [&](qsizetype at) {
        // With the second line read deleted and the fourth made into two, reshaped is (1, 0), (3,
        // 2). The cleaned line at 2 then passes the first pair with read = 2 and cleaned = 1, and
        // falls within the second, which gives 3.
        qsizetype read = 0, cleaned = 0;
        for (const auto& [place, made] : outcome.reshaped) {
            if (at < cleaned + (place - read))
                break;
            cleaned += place - read;
            read = place;
            if (at < cleaned + made)
                return read;
            cleaned += made;
            read = place + 1;
        }
        return read + (at - cleaned);
    };
    for (const qsizetype at : m_dropped)
        tell(input.name, first + placeRead(at), QStringLiteral("--drop-repeated-title"), before[at],
             QString());
}

void PieceCleanup::mapReadLines(const LinePiece& piece, const LineCleanup::Outcome& outcome,
                                qint64 first)
{
    if (!m_control.rulesReport)
        return;
    if (piece.first) {
        m_readLines.emplace_back();
        m_handedBefore = 0;
    }
    // Each line handed on, by its number as read: the rules' deleted and split lines, then the
    // dropped titles, taken out.
    std::vector<qint64> read;
    // With five lines read from number 1 and reshaped as (1, 0), (3, 2), read becomes 1, 3, 4, 4,
    // 5.
    qsizetype at = 0;
    for (const auto& [place, made] : outcome.reshaped) {
        for (; at < place; ++at)
            read.push_back(first + at);
        read.insert(read.end(), std::size_t(made), first + place);
        at = place + 1;
    }
    for (; at < outcome.lines; ++at)
        read.push_back(first + at);
    // From the last to the first, so that an erase does not shift the places still to come;
    // m_dropped has to be in rising order.
    for (auto dropped = m_dropped.rbegin(); dropped != m_dropped.rend(); ++dropped)
        read.erase(read.begin() + *dropped);
    std::vector<std::pair<qint64, qint64>>& parts = m_readLines.back();
    for (std::size_t i = 0; i < read.size(); ++i) {
        const qint64 handed = m_handedBefore + qint64(i) + 1;
        // A pair is added only where the numbers stop going up together. For 1, 3, 4, 4, 5 at the
        // start of a file these are (2, 3) and (4, 4); before the first pair both numbers are
        // equal.
        const qint64 expected =
            parts.empty() ? handed : parts.back().second + (handed - parts.back().first);
        if (read[i] != expected)
            parts.emplace_back(handed, read[i]);
    }
    m_handedBefore += qint64(read.size());
}

qint64 PieceCleanup::lineAsRead(std::size_t file, qint64 line) const
{
    if (file >= m_readLines.size())
        return line;
    const std::vector<std::pair<qint64, qint64>>& parts = m_readLines[file];
    const auto after =
        std::upper_bound(parts.begin(), parts.end(), line,
                         [](qint64 value, const auto& part) { return value < part.first; });
    if (after == parts.begin())
        return line;
    return std::prev(after)->second + (line - std::prev(after)->first);
}

bool PieceCleanup::told() const
{
    return m_control.cleanupChanged || m_control.rulesReport;
}

void PieceCleanup::tell(const QString& file, qint64 line, const QString& rule,
                        const QString& before, const QString& after)
{
    if (m_control.cleanupChanged)
        m_control.cleanupChanged(file, line, rule, before, after);
    if (m_control.rulesReport)
        m_control.rulesReport->cleanup(file, line, rule, before, after);
}

QString PieceCleanup::shownName(const QString& name)
{
    if (!m_job.book || !m_names || !m_job.cleanupRules->anyForTitles())
        return name;
    const QString title = ChapterTitleOfFileName(name);
    const QString cleaned = m_names->cleanTitle(title);
    // What follows the title in the name is put back by length, which relies on the title being
    // the beginning of the name.
    return cleaned == title ? name : cleaned + name.mid(title.size());
}

} // namespace txtmerge
