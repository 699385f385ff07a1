#pragma once

#include "MergeJob.h"
#include "rules/CleanupRepeatedTitle.h"
#include "rules/LineCleanup.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace txtmerge {

class HeadingRuleSet;
class MergeControl;
class ScriptConversion;
struct LinePiece;

// The cleanup of a merge's lines before anything else sees them (MergeJob::cleanupRules, see
// LineCleanup), in a text and a book alike: each piece cleaned on one of the merge's workers,
// before its conversion (ConvertedPieces), then taken in order on the merge's thread, where the
// lines of each file are counted, each rule that changed one is told to the control
// (cleanupChanged) and to the rules report (its cleanup lines), each that ran past its limits
// once (ruleExceeded), and with
// MergeJob::dropRepeatedTitle a chapter's first line that repeats its title is left out.
// Headings, for the rules' title scope and the chapters' titles, are the lines that any of the
// book's heading rules finds (HeadingFinder::titleByAnyRule), in a text the shipped rules': the
// cleanup comes before the book chooses its rule.
class PieceCleanup
{
public:
    // workers: how many clean at once; conversion: of the names' titles, null for none;
    // headings: the book's heading rules, null for the shipped ones. They outlive this, and so
    // do job and control.
    PieceCleanup(const MergeJob& job, MergeControl& control, unsigned workers,
                 ScriptConversion* conversion, const HeadingRuleSet* headings);
    ~PieceCleanup();
    PieceCleanup(const PieceCleanup&) = delete;
    PieceCleanup& operator=(const PieceCleanup&) = delete;

    // Whether the job asks for any of it.
    static bool wanted(const MergeJob& job);
    // Bytes of memory it holds besides its workers', and each worker's at most.
    static std::uint64_t memoryOf(const MergeJob& job);
    static constexpr std::uint64_t workerMemory = LineCleanup::mostMemory;
    // A rule that ran past its limits on this many lines of the merge is given up: it is not
    // tried on the pieces from givenUpAfter after the one that made the count on, so that a rule
    // built to backtrack costs a bounded time whatever the size and number of the files. The
    // pieces before are under way already, or may be (fewer than givenUpAfter are at once):
    // where it stops depends on the pieces alone, never on how many workers there are.
    static constexpr int mostExceeded = 10;
    static constexpr std::uint64_t givenUpAfter = 64;

    // On worker number worker: the piece's lines cleaned in place, what was done in outcome.
    // sequence: the piece's place among all the pieces of the merge, from 0.
    void clean(LinePiece& piece, std::uint64_t sequence, unsigned worker,
               LineCleanup::Outcome& outcome);
    // On the merge's thread, every piece in the order of the merge once it is cleaned (and
    // converted): the reports, the rules given up, and the repeated titles dropped.
    void inOrder(LinePiece& piece, std::uint64_t sequence, const LineCleanup::Outcome& outcome);
    // A file's name as a book's chapter takes its title from it: without its extension, cleaned
    // by the rules for titles, the extension put back. A text's file-name line stays the name.
    QString shownName(const QString& name);
    // With a rules report: the number in its file as read of the line that, cleaned, is the
    // line-th (from 1) of the file begun file-th (from 0) among the lines its pieces hand on.
    qint64 lineAsRead(std::size_t file, qint64 line) const;

private:
    class Titles;

    // Whether someone is told of each change: the control, or the rules report.
    bool told() const;
    // With a rules report: the piece's lines as handed on, mapped to their numbers as read.
    void mapReadLines(const LinePiece& piece, const LineCleanup::Outcome& outcome, qint64 first);
    void tell(const QString& file, qint64 line, const QString& rule, const QString& before,
              const QString& after);

    const MergeJob& m_job;
    MergeControl& m_control;
    ScriptConversion* m_conversion;
    std::unique_ptr<HeadingRuleSet> m_shippedHeadings; // when the book has none of its own
    const HeadingRuleSet* m_headings; // null when no rule asks which lines are headings
    QString m_bookName;
    std::vector<std::unique_ptr<LineCleanup>> m_cleanups; // a worker's each, made on first use
    std::vector<std::unique_ptr<Titles>> m_titles;
    // The merge's thread's own.
    std::unique_ptr<LineCleanup> m_names;
    std::unique_ptr<Titles> m_inOrderTitles;
    std::unique_ptr<CleanupRepeatedTitle> m_repeatedTitle;
    std::vector<std::uint8_t> m_exceededTold; // per rule
    // Per rule: the lines it ran past its limits on so far, the piece it is given up from
    // (read by the workers; no piece from there on is under way when it is set), and whether
    // that was told.
    std::vector<int> m_exceededLines;
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_givenUpFrom;
    std::vector<std::uint8_t> m_givenUpTold;
    std::vector<std::vector<std::uint8_t>> m_givenUp; // a worker's each: the rules given up
    qint64 m_linesBefore = 0; // of the current file, before the current piece
    // With a rules report, for each file begun: where the numbers of the lines handed on and of
    // the lines as read part, as (handed on, as read) from which both go up together.
    std::vector<std::vector<std::pair<qint64, qint64>>> m_readLines;
    qint64 m_handedBefore = 0; // lines of the current file handed on before the current piece
    std::vector<qsizetype> m_dropped;
};

} // namespace txtmerge
