#pragma once

#include "base/PodBuffer.h"
#include "BookContents.h"
#include "BookDetails.h"
#include "BookFont.h"
#include "BookLanguage.h"
#include "BookPackage.h"
#include "ZipWriter.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace txtmerge {

// Writes an EPUB 3 book as its text comes, chapter by chapter, into a zip archive: the
// mimetype first and stored, the container, the XHTML files of the text as its paragraphs come
// (a chapter begins a file of its own once the one before holds 128 KiB, and goes on in a new
// one past about 256 KiB, cut at a paragraph's end), and last the cover, the stylesheet, the
// navigation document, an NCX for older readers and the package document with the metadata,
// which need the whole book and are made by units of their own (BookCoverPage, BookStylesheet,
// BookNavigation, BookPackage) from its details and contents. The language is told by the
// first paragraphs (BookLanguage). Memory stays small whatever the size of the book: the titles
// of its chapters and sections wait in a temporary file once there are many, and the documents
// are written as they are made.
class BookWriter
{
public:
    BookWriter(ZipWriter& zip, BookDetails details);

    // Starts a chapter (or a volume) with the title as its heading, on a new page: in a file of
    // its own, or in the one before while that is short. level: its place in the table of
    // contents, 1 at the top (see BookContents::add).
    void beginChapter(const QString& title, int level = 1);
    // A heading inside the chapter, listed in the table of contents at level, under it.
    void addSection(const QString& title, int level = 2);
    // A paragraph, as the stored UTF-8 bytes of its line (see StoredText.h); blanks at both ends
    // are left out. An empty one is left out whole.
    void addParagraph(const char* stored, std::size_t size)
    {
        addParagraphPart(stored, size, true);
    }
    // The same for a paragraph that comes in parts, each ending on a character (a line longer
    // than the merge's pieces): its parts in order, the last with last set. Nothing of it is
    // held but blanks that may yet be its end; it stays in one file, which takes zip64 fields
    // before it could pass 4 GiB (the paragraph then goes on in the next file).
    void addParagraphPart(const char* stored, std::size_t size, bool last);
    // The front matter, before the first chapter: listed first in the contents, and its page
    // first after the cover, written at the end in the book's language. Its blurb is the
    // book's description unless the details give one.
    void addFrontMatter(BookFrontMatter front);
    // A scene break between the paragraph before and the next one of the same chapter or section
    // (none after a heading, nor at the end): several in a row are one.
    void addSceneBreak();
    // Ends the last chapter and writes the parts that need the whole book. Throws what the
    // archive throws, and what reading the contents back throws.
    void finish();

private:
    void openFile(bool withTitle);
    void continueChapter();
    void addHeading(bool chapter, int level, const QString& title, const QByteArray& anchor);
    void beginEntry(bool huge);
    void appendParagraphText(const char* stored, std::size_t size);
    void closeFile();
    void flush();
    void addEntry(const QByteArray& name, const QByteArray& content);
    void addDocument(const QByteArray& name, const std::function<void(QIODevice&)>& write);
    BookManifest::Item addCover();
    BookManifest::Item addFont(const QString& language);
    BookManifest takeManifest(const BookManifest::Item& coverImage);

    ZipWriter& m_zip;
    BookDetails m_details;
    QString m_identifier;
    BookLanguage m_language;
    BookContents m_contents;
    std::uint64_t m_chapters = 0;
    QString m_chapterTitle;    // of the current chapter
    int m_chapterLevel = 1;
    // Every chapter file, in reading order, as the manifest lists it.
    std::vector<BookManifest::Item> m_chapterFiles;
    bool m_fileOpen = false;
    bool m_entryBegun = false;  // the open file's zip entry
    bool m_partFull = false;    // the open file has passed its size: the chapter goes on anew
    QByteArray m_file;          // the open file, from the package folder
    int m_part = 0;            // of the current chapter
    std::uint64_t m_fileBytes = 0;
    int m_anchors = 0;
    PodBuffer<char> m_out;     // XHTML not yet handed to the archive
    bool m_entryHuge = false;  // the open file's entry has zip64 fields
    // A paragraph under way in parts: its <p> is written once it has text; blanks at the end
    // of a part wait, as they may be the paragraph's end.
    bool m_paragraphOpen = false;
    PodBuffer<char> m_heldBlanks;
    bool m_paragraphSinceHeading = false;
    bool m_breakPending = false;  // written before the next paragraph
    std::optional<BookFrontMatter> m_front;
    // With a font to embed: the characters it must hold.
    std::optional<CodePoints> m_characters;
};

} // namespace txtmerge
