#pragma once

#include "base/PodBuffer.h"
#include "BookContents.h"
#include "BookCover.h"
#include "BookLanguage.h"
#include "ZipWriter.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <cstdint>
#include <vector>

namespace txtmerge {

// What a book says about itself.
struct BookDetails
{
    QString title;
    QString author;  // none when empty
    // Where the text's script does not tell the language: the user's language (a BCP 47 tag).
    QString fallbackLanguage;
    QDateTime modified;
    // An image for the cover; without one a cover is made from the title and the author.
    std::optional<CoverImage> cover;
    // Lines top to bottom, right to left, pages turned to the left (Chinese and Japanese books).
    bool vertical = false;
};

// Writes an EPUB 3 book as its text comes, chapter by chapter, into a zip archive: the
// mimetype first and stored, the container, the XHTML files of the text as its paragraphs come
// (a chapter begins a file of its own once the one before holds 128 KiB, and goes on in a new
// one past about 256 KiB, cut at a paragraph's end), and last the stylesheet, the
// navigation document, an NCX for older readers and the package document with the metadata,
// which need the whole book. Memory stays small whatever the size of the book: the titles of
// its chapters and sections wait in a temporary file once there are many.
class BookWriter
{
public:
    BookWriter(ZipWriter& zip, BookDetails details);

    // Starts a chapter with the title as its heading, on a new page: in a file of its own, or
    // in the one before while that is short.
    void beginChapter(const QString& title);
    // A heading inside the chapter, listed under it in the table of contents.
    void addSection(const QString& title);
    // A paragraph, as the stored UTF-8 bytes of its line (see StoredText.h); blanks at both ends
    // are left out. An empty one is left out whole.
    void addParagraph(const char* stored, std::size_t size);
    // Ends the last chapter and writes the parts that need the whole book. Throws what the
    // archive throws.
    void finish();

private:
    void openFile(bool withTitle);
    void continueChapter();
    void addHeading(bool chapter, const QString& title, const QByteArray& anchor);
    void beginEntry(bool huge);
    void closeFile();
    void flush();
    void addEntry(const QByteArray& name, const QByteArray& content);
    void addCover();
    QString contentsHeading() const;
    void addNavigation();
    void addNcx();
    void writeOut(PodBuffer<char>& out, bool last);
    QByteArray package() const;
    QByteArray stylesheet() const;

    ZipWriter& m_zip;
    BookDetails m_details;
    QString m_identifier;
    // Told by the first paragraphs (the fallback when they tell nothing).
    BookLanguage m_language;
    BookContents m_contents;
    std::uint64_t m_chapters = 0;
    QString m_chapterTitle;    // of the current chapter
    QStringList m_files;       // every chapter file, in reading order
    bool m_fileOpen = false;
    bool m_entryBegun = false;  // the open file's zip entry
    bool m_partFull = false;    // the open file has passed its size: the chapter goes on anew
    QByteArray m_fileName;      // of the open file, in the archive
    int m_part = 0;            // of the current chapter
    std::uint64_t m_fileBytes = 0;
    int m_anchors = 0;
    PodBuffer<char> m_out;     // XHTML not yet handed to the archive
    CoverImage m_cover;   // once finish() has written it
};

} // namespace txtmerge
