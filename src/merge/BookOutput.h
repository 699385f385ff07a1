#pragma once

#include "BookWriter.h"
#include "MergeOutput.h"
#include "RepeatedLineFilter.h"
#include "base/YieldTimer.h"
#include "io/ZipWriter.h"
#include "text/ChapterHeading.h"
#include "text/LineList.h"

#include <memory>
#include <vector>

namespace txtmerge {

class MergeControl;
class PatchableSink;

// The merge as a book (EPUB 3): one chapter per file, in the order of the list. A chapter's
// title is the file's first non-empty line when that line is a heading (see ChapterHeading),
// else the file's name without its extension. A heading further inside starts a section, listed
// under its chapter in the table of contents. Every other non-empty line is a paragraph; blank
// lines are not kept. With the removal of repeated lines, a paragraph equal to an earlier one is
// left out (headings are never); the first occurrences are held in memory.
class BookOutput final : public MergeOutput
{
public:
    // removal: whether repeated paragraphs go. inputBytes: the size of the job's inputs (a small
    // book is compressed, a large one stored, to be written as fast as text).
    BookOutput(PatchableSink& sink, const MergeJob& job, MergeControl& control, bool removal,
               std::uint64_t inputBytes, ChapterHeading headings);

    void fileBegins(const MergeJob::Input& input) override;
    void take(const LineList& lines) override;
    void fileEnds() override;
    void finish() override;

private:
    enum class Kind : std::uint8_t { Blank, Heading, Paragraph };
    Kind kindOf(const LineList::Bytes& line, QString& heading) const;
    void takeInOrder(const LineList& lines);
    void takeJudged(const LineList& lines);
    void addHeading(const QString& title);
    void beginPendingChapter();

    MergeControl& m_control;
    ZipWriter m_zip;
    BookWriter m_book;
    ChapterHeading m_headings;
    YieldTimer m_timer;
    // The file whose chapter has no title yet: it waits for the first non-empty line.
    bool m_chapterPending = false;
    QString m_fallbackTitle;
    // The removal: the first occurrences of the paragraphs, and a piece's paragraphs and
    // verdicts.
    LineList m_distinct;
    std::unique_ptr<RepeatedLineFilter> m_filter;
    LineList m_paragraphs;
    PodBuffer<std::uint8_t> m_verdicts;
    std::vector<Kind> m_kinds;
    std::vector<QString> m_headingTitles;
};

} // namespace txtmerge
