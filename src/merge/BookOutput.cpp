#include "BookOutput.h"

#include "base/Errors.h"
#include "base/NativePath.h"
#include "book/BookCover.h"
#include "book/BookLanguage.h"
#include "book/BookTitle.h"
#include "book/MadeCover.h"
#include "conversion/ScriptConversion.h"
#include "MergeControl.h"
#include "RepeatedLineRemoval.h"
#include "text/BlankBytes.h"
#include "text/CharacterCount.h"
#include "text/FileNameText.h"
#include "text/StoredText.h"

#include <QFileInfo>
#include <QLocale>

#include <cstring>
#include <sys/stat.h>

namespace txtmerge {

QString ChapterTitleOfFileName(const QString& name)
{
    const QString base = QFileInfo(name).completeBaseName();
    return base.isEmpty() ? name : base;
}

namespace {


// The cover the job names (which must be an image), else one beside the first file. One found
// there that cannot be used (a FIFO, a device, too large, no image, a damaged one, another
// user's) is told about, and the book goes on with the next name or a made cover. An image
// larger than a cover is scaled down, holding at most scalingBytes.
std::optional<CoverImage> coverOf(const MergeJob& job, MergeControl& control,
                                  std::uint64_t scalingBytes)
{
    QString error;
    if (!job.bookCover.isEmpty()) {
        std::optional<CoverImage> cover = ReadCoverImage(job.bookCover, error, FileOrigin::Named,
                                                         scalingBytes);
        if (!cover)
            throw CannotOpenFile(FileNameText(job.bookCover), error);
        return cover;
    }
    if (job.bookCoverMade || job.files.isEmpty() || !job.files.first().readPath.isEmpty())
        return std::nullopt;  // made whatever is there, no files, or standard input first
    const QByteArray folder = NativeFolder(job.files.first().pathToRead());
    for (const char* name : coverNamesBeside) {
        const QByteArray path = folder + name;
        struct stat status;
        if (::lstat(path.constData(), &status) != 0)
            continue;
        if (std::optional<CoverImage> cover =
                ReadCoverImage(path, error, FileOrigin::Found, scalingBytes))
            return cover;
        if (control.foundFileRefused)
            control.foundFileRefused(FileNameText(path), error);
    }
    return std::nullopt;
}

BookDetails detailsOf(const MergeJob& job, MergeControl& control, ScriptConversion* conversion,
                      std::uint64_t coverScaling, std::optional<BookFontFile> font)
{
    BookDetails details;
    details.font = std::move(font);
    // An output named like 《书名》作者：某某.epub gives what the options do not.
    const TitleAndAuthor named =
        job.outputDescriptor < 0
            ? TitleAndAuthorOfName(ChapterTitleOfFileName(QFileInfo(job.outputPath).fileName()))
            : TitleAndAuthor{job.files.isEmpty() ? QStringLiteral("…")
                                                 : ChapterTitleOfFileName(job.files.first().name),
                             {}};
    details.title = job.bookTitle.isEmpty() ? named.title : job.bookTitle;
    details.author = job.bookAuthor.isEmpty() ? named.author : job.bookAuthor;
    if (conversion) {
        details.title = conversion->convert(details.title);
        details.author = conversion->convert(details.author);
    }
    details.vertical = job.bookVertical;
    details.layout = job.bookLayout;
    details.description = job.bookDescription;
    details.subjects = job.bookSubjects;
    if (!job.bookStylesheet.isEmpty()) {
        QString error;
        std::optional<QByteArray> css = ReadStylesheet(job.bookStylesheet, error);
        if (!css)
            throw CannotOpenFile(FileNameText(job.bookStylesheet), error);
        details.extraStylesheet = std::move(*css);
    }
    details.fallbackLanguage = QLocale().bcp47Name();
    // The cover is made before the text is read, so that its pixels are gone when the text's
    // pieces come; its Chinese characters take the forms of the title's own language.
    details.cover = coverOf(job, control, coverScaling);
    // A series draws each book's cover, with its number, as the book begins.
    if (!details.cover && job.bookSplit == MergeJob::Split::None) {
        ScriptCount script;
        const QByteArray named = (details.title + u' ' + details.author).toUtf8();
        script.add(named.constData(), std::size_t(named.size()));
        details.cover = MadeCover(details.title, details.author,
                                  LanguageOfText(script, details.fallbackLanguage));
    }
    details.modified = QDateTime::currentDateTimeUtc();
    details.modified.setTime(details.modified.time().addMSecs(-details.modified.time().msec()));
    return details;
}

// The number a made cover shows for a book of a series, in the title's language.
QString seriesLabel(const QString& language, int number)
{
    if (language.startsWith(u"zh"))
        return QStringLiteral("第 %1 册").arg(number);
    if (language.startsWith(u"ja"))
        return QStringLiteral("第 %1 巻").arg(number);
    return QStringLiteral("Part %1").arg(number);
}

bool isBlank(const LineList::Bytes& line)
{
    return blankbytes::leading(line.data, line.size) == line.size;
}

// The removal judges a paragraph as the book shows it, without the blanks at its ends: an
// indented line and the same line unindented look the same, and are the same paragraph.
void addTrimmed(LineList& paragraphs, const LineList::Bytes& line)
{
    const std::size_t leading = blankbytes::leading(line.data, line.size);
    const std::size_t trailing = blankbytes::trailing(line.data + leading, line.size - leading);
    paragraphs.AddStored(line.data + leading, line.size - leading - trailing);
}

// Whether the stored line holds at most most characters besides its blanks (a lone surrogate,
// stored as three bytes, is one).
bool holdsAtMost(const LineList::Bytes& line, std::size_t most)
{
    std::size_t characters = 0;
    for (std::size_t at = 0; at < line.size;) {
        if (const std::size_t blanks = blankbytes::leading(line.data + at, line.size - at)) {
            at += blanks;
            continue;
        }
        if (++characters > most)
            return false;
        ++at;
        while (at < line.size && (static_cast<unsigned char>(line.data[at]) & 0xC0) == 0x80)
            ++at;
    }
    return true;
}

} // namespace

BookOutput::BookOutput(const std::function<PatchableSink&(int number)>& openBook,
                       const MergeJob& job, MergeControl& control, std::uint64_t removalBudget,
                       std::uint64_t coverScaling, HeadingFinder& headings,
                       WorkerThreads& workers, ScriptConversion* conversion,
                       std::optional<BookFontFile> font, unsigned removalShards)
    : m_job(job), m_control(control), m_removalBudget(removalBudget), m_openBook(openBook),
      m_workers(workers),
      m_details(detailsOf(job, control, conversion, coverScaling, std::move(font))),
      m_madeCover(!m_details.cover), m_headings(headings),
      m_timer([&control] { control.checkpoint(control.stage()); }),
      // Judged by chapter, a chapter's paragraphs are few: one shard, and one key for them all.
      m_removalShards(job.repeatScope == MergeJob::RepeatScope::Chapter ? 1 : removalShards),
      m_hashKey(RepeatedLineFilter::randomHashKey()), m_marks(std::make_unique<RecordSpool>())
{
    beginBook(1);
    if (removalBudget)
        m_distinct = std::make_unique<RepeatedLineShards>(m_removalShards, &workers, m_hashKey);
    m_headings.exceeded = [this](const QString& rule) {
        if (m_control.ruleExceeded)
            m_control.ruleExceeded(rule, m_fileName, m_line);
    };
}

void BookOutput::fileBegins(const MergeJob::Input& input)
{
    m_chapterPending = true;
    m_fallbackTitle = ChapterTitleOfFileName(input.name);
    m_fileName = input.name;
    m_line = 0;
    if (m_job.repeatScope == MergeJob::RepeatScope::Chapter)
        startNewScope();
}

void BookOutput::beforeParagraph(const LineList::Bytes& line, bool starts)
{
    if (!starts) {
        // A later part of a long line: its characters count, the paragraph is not cut.
    } else if (m_chapterPending) {
        addHeading(m_headings.untitledChapter(m_fallbackTitle));
    } else if (m_partCharacters > longestPart) {
        // A long chapter goes on in a part of its own, from a paragraph's start.
        m_partCharacters = 0;
        mark(m_lastIsPage ? 'p' : 's', m_lastHeading.level,
             m_lastHeading.title + QStringLiteral(" (%1)").arg(++m_parts));
    }
    // The paragraph's characters as the book shows them, without the blanks at its ends.
    const std::size_t leading = blankbytes::leading(line.data, line.size);
    const std::size_t end =
        line.size - blankbytes::trailing(line.data + leading, line.size - leading);
    m_partCharacters += CharactersOfUtf8(line.data + leading, end - leading);
}

void BookOutput::mark(char kind, int level, const QString& title)
{
    if (m_spill) {
        QByteArray record(10, '\0');
        std::memcpy(record.data(), &m_spillPlace, 8);
        record[8] = kind;
        record[9] = char(level);
        m_marks->append(record + title.toUtf8());
    } else if (kind == 's') {
        m_book->addSection(title, level);
    } else {
        beginPage(kind, level, title);
    }
}

// A series goes on in its next book before each volume but the first (what comes before it is
// the first book's), or before the chapter (or volume) that follows the last of every so many.
void BookOutput::beginPage(char kind, int level, const QString& title)
{
    bool next = false;
    if (m_job.bookSplit == MergeJob::Split::Volumes)
        next = kind == 'v' && m_bookVolumes > 0;
    else if (m_job.bookSplit == MergeJob::Split::Chapters)
        next = (kind == 'v' || kind == 'c') && m_bookChapters >= m_job.bookSplitChapters;
    if (next)
        beginBook(m_seriesBook + 1);
    m_bookVolumes += kind == 'v';
    m_bookChapters += kind == 'c';
    m_book->beginChapter(title, level);
}

void BookOutput::beginBook(int number)
{
    if (m_book) {
        m_control.checkpoint(MergeStage::Writing);
        m_book->finish();
        m_book.reset();
        m_zip.reset();  // its thread is done
    }
    m_seriesBook = number;
    m_bookVolumes = 0;
    m_bookChapters = 0;
    BookDetails details = m_details;
    if (m_job.bookSplit != MergeJob::Split::None) {
        details.title = m_details.title + QStringLiteral(" (%1)").arg(number);
        details.series = m_details.title;
        details.seriesIndex = number;
        if (m_madeCover) {
            ScriptCount script;
            const QByteArray named = (m_details.title + u' ' + m_details.author).toUtf8();
            script.add(named.constData(), std::size_t(named.size()));
            const QString language = LanguageOfText(script, m_details.fallbackLanguage);
            details.cover = MadeCover(m_details.title, m_details.author, language,
                                      seriesLabel(language, number));
        }
    }
    m_zip = std::make_unique<ZipWriter>(m_openBook(number), m_workers);
    m_book = std::make_unique<BookWriter>(*m_zip, std::move(details));
}

void BookOutput::keepParagraph(const LineList::Bytes& line)
{
    if (!m_spill) {
        m_book->addParagraph(line.data, line.size);
        return;
    }
    QByteArray record(10, '\0');
    std::memcpy(record.data(), &m_spillPlace, 8);
    record[8] = 'k';
    record.append(line.data, qsizetype(line.size));
    m_marks->append(record);
}

BookOutput::Kind BookOutput::kindOf(const LineList::Bytes& line, Heading& heading)
{
    ++m_line;
    if (isBlank(line))
        return Kind::Blank;
    if (std::optional<Heading> found = m_headings.headingOf(line.data, line.size)) {
        heading = std::move(*found);
        return Kind::Heading;
    }
    return Kind::Paragraph;
}

void BookOutput::take(const LineList& lines, bool lastLineOpen)
{
    if (m_frontOpen)
        takeFront(lines, lastLineOpen);
    else
        takeText(lines, lastLineOpen);
}

void BookOutput::takeFront(const LineList& lines, bool lastLineOpen)
{
    for (qsizetype i = 0; i < lines.Count(); ++i) {
        const LineList::Bytes line = lines.storedBytes(i);
        // A line in parts is longer than any front matter.
        const bool inParts = lastLineOpen && i + 1 == lines.Count();
        if (!inParts) {
            // Held lines are counted once they are taken, as front matter or as text.
            const qint64 counted = m_line;
            Heading heading;
            if (kindOf(line, heading) == Kind::Heading) {
                m_line = counted;
                settleFront(&heading, lines, i + 1, lastLineOpen);
                return;
            }
            m_line = counted;
        }
        if (inParts || !m_front.hold(line)) {
            settleFront(nullptr, lines, i, lastLineOpen);
            return;
        }
        m_timer.tick();
    }
}

// The lines held are the front matter, or the text they were; then the first heading (found,
// never sought again: the heading rules keep the levels as they go), and the rest of the piece
// from next on.
void BookOutput::settleFront(const Heading* heading, const LineList& lines, qsizetype next,
                             bool lastLineOpen)
{
    m_frontOpen = false;
    std::optional<BookFrontMatter> front;
    if (heading || m_job.files.size() > 1)
        front = m_front.decide(heading != nullptr, QLocale().bcp47Name());
    const LineList held = std::move(m_front).held();
    m_front = FrontMatter();
    LineList rest;
    if (front) {
        m_line += held.Count();
        // Every book of a series is described by the first one's blurb.
        if (m_details.description.isEmpty())
            m_details.description = front->blurb.join(u'\n');
        m_book->addFrontMatter(std::move(*front));
        if (!heading && next >= lines.Count())
            m_chapterPending = false; // the whole first file was the front matter
    } else if (heading) {
        takeText(held, false);
    } else {
        rest = held; // the lines from next on follow them
    }
    if (heading) {
        ++m_line;
        addHeading(*heading);
    }
    if (next == 0 && rest.Count() == 0) {
        takeText(lines, lastLineOpen);
        return;
    }
    for (qsizetype i = next; i < lines.Count(); ++i) {
        const LineList::Bytes line = lines.storedBytes(i);
        rest.AddStored(line.data, line.size);
    }
    if (rest.Count())
        takeText(rest, lastLineOpen && next < lines.Count());
}

void BookOutput::takeText(const LineList& lines, bool lastLineOpen)
{
    if (m_distinct || m_spill)
        takeJudged(lines);
    else
        takeInOrder(lines, lastLineOpen);
    // The piece is on its way to the zip writer, whose thread only looks for a cancel.
    m_control.checkpoint(MergeStage::Writing);
}

void BookOutput::takeJudged(const LineList& lines)
{
    // The paragraphs of the piece are judged at once; judged by chapter, those up to each volume
    // or chapter, which starts the next scope.
    for (qsizetype from = 0; from < lines.Count();) {
        const qsizetype to = sortKinds(lines, from);
        judgeParagraphs();
        placeJudged(lines, from);
        if (m_job.repeatScope == MergeJob::RepeatScope::Chapter && m_kinds.back() == Kind::Heading &&
            m_headingsFound.back().kind != HeadingKind::Section)
            startNewScope();
        from = to;
    }
    if (m_distinct && m_distinct->memoryUsed() > m_removalBudget)
        goToDisk();
}

qsizetype BookOutput::sortKinds(const LineList& lines, qsizetype from)
{
    const bool byChapter = m_job.repeatScope == MergeJob::RepeatScope::Chapter;
    m_kinds.clear();
    m_headingsFound.clear();
    m_paragraphs.Clear();
    qsizetype at = from;
    while (at < lines.Count()) {
        const LineList::Bytes line = lines.storedBytes(at++);
        Heading heading;
        Kind kind = kindOf(line, heading);
        if (kind == Kind::Paragraph && holdsAtMost(line, shortParagraph))
            kind = Kind::Short;
        m_kinds.push_back(kind);
        m_timer.tick();
        if (kind == Kind::Paragraph) {
            addTrimmed(m_paragraphs, line);
        } else if (kind == Kind::Heading) {
            const bool pageBegins = heading.kind != HeadingKind::Section;
            m_headingsFound.push_back(std::move(heading));
            if (byChapter && pageBegins)
                break;
        }
    }
    return at;
}

void BookOutput::judgeParagraphs()
{
    m_verdicts.clear();
    if (m_distinct && !m_distinct->hasRoomFor(m_paragraphs))
        goToDisk();
    if (m_spill) {
        m_spill->add(m_paragraphs);  // judged at the end: here each only takes its place
    } else {
        m_control.checkpoint(MergeStage::RemovalInMemory);
        m_distinct->judgeIncoming(m_paragraphs, m_timer, &m_verdicts);
    }
    m_scopeUsed = m_scopeUsed || m_paragraphs.Count() > 0;
    m_control.checkpoint(MergeStage::Reading);
}

void BookOutput::placeJudged(const LineList& lines, qsizetype from)
{
    std::size_t paragraph = 0, heading = 0;
    for (std::size_t i = 0; i < m_kinds.size(); ++i) {
        const Kind kind = m_kinds[i];
        if (kind == Kind::Blank) {
            sceneBreak();
            continue;
        }
        if (kind == Kind::Heading) {
            addHeading(m_headingsFound[heading++]);
            continue;
        }
        const LineList::Bytes line = lines.storedBytes(from + qsizetype(i));
        beforeParagraph(line);
        if (kind == Kind::Short) {
            keepParagraph(line);
        } else {
            if (m_spill)
                ++m_spillPlace;
            else if (m_verdicts[paragraph])
                m_book->addParagraph(line.data, line.size);
            ++paragraph;
        }
        m_timer.tick();
    }
}

// The paragraphs judged so far are done with: those on the disk are written now, and the next
// chapter's are judged in memory again, however many were before it.
void BookOutput::startNewScope()
{
    if (!m_scopeUsed)
        return;
    if (m_spill) {
        finishFromDisk();
        m_spill.reset();
        m_marks = std::make_unique<RecordSpool>();
    }
    m_distinct = std::make_unique<RepeatedLineShards>(m_removalShards, &m_workers, m_hashKey);
    m_scopeUsed = false;
}

void BookOutput::goToDisk()
{
    m_spill = GoOnOnDisk(m_job, m_control, m_removalBudget, std::move(m_distinct), m_workers);
    m_spillPlace = m_spill->linesGiven();
}

void BookOutput::finishFromDisk()
{
    RecordSpool::Reader marks(*m_marks);
    QByteArrayView mark;
    bool pending = marks.next(mark);
    const auto marksUpTo = [&](std::uint64_t place) {
        for (; pending; pending = marks.next(mark)) {
            std::uint64_t at;
            std::memcpy(&at, mark.data(), 8);
            if (at > place)
                return;
            const QString title = QString::fromUtf8(mark.sliced(10));
            if (mark[8] == 'k')
                m_book->addParagraph(mark.data() + 10, std::size_t(mark.size() - 10));
            else if (mark[8] == 'b')
                m_book->addSceneBreak();
            else if (mark[8] == 's')
                m_book->addSection(title, mark[9]);
            else
                beginPage(mark[8], mark[9], title);
        }
    };
    m_spill->finishInOrder([&](std::uint64_t place, const char* stored, std::size_t size) {
        marksUpTo(place);
        m_book->addParagraph(stored, size);
    });
    marksUpTo(UINT64_MAX);
}

// Without the removal each line is dealt with as it comes, in one pass.
void BookOutput::takeInOrder(const LineList& lines, bool lastLineOpen)
{
    Heading heading;
    for (qsizetype i = 0; i < lines.Count(); ++i) {
        const LineList::Bytes line = lines.storedBytes(i);
        // A line in parts is a paragraph: no heading is so long.
        const bool continues = i == 0 && m_lineOpen;
        const bool opens = lastLineOpen && i + 1 == lines.Count();
        if (continues || opens) {
            if (!continues)
                ++m_line;
            beforeParagraph(line, !continues);
            m_book->addParagraphPart(line.data, line.size, !opens);
            m_timer.tick();
            continue;
        }
        switch (kindOf(line, heading)) {
        case Kind::Blank:
            sceneBreak();
            break;
        case Kind::Heading:
            addHeading(heading);
            break;
        case Kind::Paragraph:
        case Kind::Short:
            beforeParagraph(line);
            m_book->addParagraph(line.data, line.size);
            break;
        }
        m_timer.tick();
    }
    m_lineOpen = lastLineOpen && lines.Count() > 0;
}

// Blank lines between two paragraphs are a scene break, when the book keeps them.
void BookOutput::sceneBreak()
{
    if (!m_job.bookLayout.sceneBreaks || m_chapterPending)
        return;
    if (m_spill) {
        QByteArray record(10, '\0');
        std::memcpy(record.data(), &m_spillPlace, 8);
        record[8] = 'b';
        m_marks->append(record);
    } else {
        m_book->addSceneBreak();
    }
}

// A heading before a file's first paragraph spares it the chapter of its name.
void BookOutput::addHeading(const Heading& heading)
{
    m_lastHeading = heading;
    m_lastIsPage = heading.kind != HeadingKind::Section;
    m_parts = 1;
    m_partCharacters = 0;
    mark(heading.kind == HeadingKind::Volume    ? 'v'
         : heading.kind == HeadingKind::Section ? 's'
                                                : 'c',
         heading.level, heading.title);
    m_chapterPending = false;
}

void BookOutput::fileEnds()
{
    // The first file ended before a heading: what it held is its front matter (when it heads
    // a blurb and more files follow), or its text.
    if (m_frontOpen)
        settleFront(nullptr, LineList(), 0, false);
    // A file with no text at all still has its chapter, its title alone.
    if (m_chapterPending)
        addHeading(m_headings.untitledChapter(m_fallbackTitle));
}

void BookOutput::finish()
{
    if (m_spill)
        finishFromDisk();
    m_control.checkpoint(MergeStage::Writing);
    m_book->finish();
}

} // namespace txtmerge
