#pragma once

#include "base/YieldTimer.h"
#include "book/BookWriter.h"
#include "book/ZipWriter.h"
#include "io/RecordSpool.h"
#include "FrontMatter.h"
#include "MergeOutput.h"
#include "removal/RepeatedLineShards.h"
#include "removal/RepeatedLineSpill.h"
#include "rules/HeadingFinder.h"
#include "text/LineList.h"

#include <functional>
#include <memory>
#include <vector>

namespace txtmerge {

class ScriptConversion;

// The title a chapter takes from its file's name: the name without its extension, or the whole
// name when nothing else is left.
QString ChapterTitleOfFileName(const QString& name);

class MergeControl;
class PatchableSink;

// The merge as a book (EPUB 3), its files in the order of the list. Its headings are the lines
// the book's heading rule finds (see HeadingFinder, which chose the rule before the first line
// came here): volumes and chapters each begin a page, sections are headings inside one, each
// listed in the table of contents at the level of what it is, whichever file it stands in, so
// that a novel in one file and the same novel in chapter files give the same book. Text before
// a file's first heading is a chapter titled by the file's name without its extension (a file
// with no heading at all is one). A chapter or section of more than longestPart characters with
// no heading inside goes on, from the next paragraph, in a part of its own, titled as it is with
// " (2)", " (3)" and so on. Every other non-empty line is a paragraph; blank lines are not kept.
// With the removal of repeated lines, a paragraph equal to an earlier one is left out (headings are
// never, nor paragraphs of at most shortParagraph characters, blanks aside: "嗯。", "……", "“是。”"
// come back in any novel); the earlier one is looked for in the whole book, or with
// RepeatScope::Chapter since the last volume or chapter, or the file's start, only. The first
// occurrences are held in memory while they fit the removal's budget. Past it the paragraphs go on
// on the disk (RepeatedLineSpill) as the text's lines do, and the book's chapters, sections and
// short paragraphs are kept with the place of the paragraph they come before (on the disk too), to
// be written in between when the spill hands the paragraphs back in order; judged by chapter, the
// spill ends with its chapter and the next one starts in memory again.
class BookOutput final : public MergeOutput
{
public:
    // removalBudget: the memory the removal of repeated paragraphs may hold before it goes on on
    // the disk; 0 when none goes. coverScaling: what scaling down a large cover may hold (the
    // cover is read, scaled or made here, before any text). conversion: of the book's title and
    // author (the lines come converted), null for none. font: embedded in the book, cut to its
    // characters; read by the run before its memory plan.
    // workers: deflate the book's parts, and judge its paragraphs in removalShards shards side
    // by side; they outlive this.
    // openBook: where the book goes, and the next of a series (number from 1).
    BookOutput(const std::function<PatchableSink&(int number)>& openBook, const MergeJob& job,
               MergeControl& control, std::uint64_t removalBudget, std::uint64_t coverScaling,
               HeadingFinder& headings, WorkerThreads& workers,
               ScriptConversion* conversion = nullptr,
               std::optional<BookFontFile> font = std::nullopt, unsigned removalShards = 1);

    static constexpr std::uint64_t longestPart = 50'000;
    // A paragraph of at most this many characters, blanks aside, is never judged a repeat.
    static constexpr std::size_t shortParagraph = 8;

    void fileBegins(const MergeJob::Input& input) override;
    void take(const LineList& lines, bool lastLineOpen) override;
    void takeText(const LineList& lines, bool lastLineOpen);
    // Without the removal, which judges paragraphs whole, a long line comes in parts.
    bool takesLinesInParts() const override { return m_removalBudget == 0; }
    void fileEnds() override;
    void finish() override;

private:
    // Short: a paragraph too short to be judged.
    enum class Kind : std::uint8_t { Blank, Heading, Paragraph, Short };
    Kind kindOf(const LineList::Bytes& line, Heading& heading);
    void takeInOrder(const LineList& lines, bool lastLineOpen);
    void takeJudged(const LineList& lines);
    // Sorts the lines from from on into kinds, the paragraphs to judge into m_paragraphs: to the
    // piece's end or, judged by chapter, just past the next volume or chapter. Returns where it
    // stopped.
    qsizetype sortKinds(const LineList& lines, qsizetype from);
    void judgeParagraphs();
    void placeJudged(const LineList& lines, qsizetype from);
    // Judged by chapter: what follows is looked for among its own chapter's paragraphs only.
    void startNewScope();
    // A short paragraph, kept whatever the removal says: now, or among the marks on the disk.
    void keepParagraph(const LineList::Bytes& line);
    void addHeading(const Heading& heading);
    // Before a paragraph: the chapter a file's name titles, or the next part of a long one.
    // starts: the paragraph's first part (a long line may come in parts), else one after it.
    void beforeParagraph(const LineList::Bytes& line, bool starts = true);
    void sceneBreak();
    // The first file's lines before its first heading, while they may be front matter; then
    // the lines from first on as the book's text.
    void takeFront(const LineList& lines, bool lastLineOpen);
    void settleFront(const Heading* heading, const LineList& lines, qsizetype next,
                     bool lastLineOpen);
    // A chapter or section begins: now, or, once the paragraphs are on the disk, before the
    // paragraph that comes next.
    // kind: 'v' a volume's page, 'c' a chapter's, 'p' a page a long chapter goes on in, 's' a
    // section.
    void mark(char kind, int level, const QString& title);
    // A page begins, in the next book of a series when the split says so.
    void beginPage(char kind, int level, const QString& title);
    // The book number of the series (1 for a book alone) begins; the one before is finished.
    void beginBook(int number);
    void goToDisk();
    void finishFromDisk();

    const MergeJob& m_job;
    MergeControl& m_control;
    std::uint64_t m_removalBudget;
    std::function<PatchableSink&(int)> m_openBook;
    WorkerThreads& m_workers;
    // What every book of a series says of itself; the cover is drawn for each when none is given.
    BookDetails m_details;
    bool m_madeCover = false;
    std::unique_ptr<ZipWriter> m_zip;
    std::unique_ptr<BookWriter> m_book;
    // The book of the series being written, and its volumes and chapters so far.
    int m_seriesBook = 0;
    int m_bookVolumes = 0;
    std::uint64_t m_bookChapters = 0;
    HeadingFinder& m_headings;
    YieldTimer m_timer;
    // The file whose text has had no heading yet: a paragraph before one begins a chapter titled
    // by the file's name.
    bool m_chapterPending = false;
    // The last line taken goes on in the next piece: a paragraph in parts.
    bool m_lineOpen = false;
    // The first file's lines are held while they may be its front matter (see FrontMatter).
    bool m_frontOpen = true;
    FrontMatter m_front;
    QString m_fallbackTitle;
    QString m_fileName;
    qint64 m_line = 0; // of the file, the last one taken
    // The last heading, and the characters of the paragraphs after it, for the parts of a long
    // chapter.
    Heading m_lastHeading;
    bool m_lastIsPage = true;
    int m_parts = 1;
    std::uint64_t m_partCharacters = 0;
    // The removal: the first occurrences of the paragraphs, and a piece's paragraphs and
    // verdicts.
    const unsigned m_removalShards;
    const std::uint64_t m_hashKey;
    std::unique_ptr<RepeatedLineShards> m_distinct;
    bool m_scopeUsed = false; // paragraphs were judged since the scope began
    LineList m_paragraphs;
    PodBuffer<std::uint8_t> m_verdicts;
    std::vector<Kind> m_kinds;
    std::vector<Heading> m_headingsFound;
    std::unique_ptr<RepeatedLineSpill> m_spill;
    std::uint64_t m_spillPlace = 0;  // of the next paragraph given to the spill
    // Once on the disk: each chapter, section, scene break or short paragraph that comes before
    // the paragraph at a place among the spilled ones, as its place, its kind ('v', 'c', 'p',
    // 's', 'b'; 'k' for a paragraph kept), its level and its text. A text of millions of
    // headings keeps them on the disk too.
    std::unique_ptr<RecordSpool> m_marks;
};

} // namespace txtmerge
