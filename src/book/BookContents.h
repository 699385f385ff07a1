#pragma once

#include "base/PodBuffer.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace txtmerge {

// The book's table of contents as its headings come, in order, each at its level: volumes,
// the chapters in them and the sections under those, or any other nesting. A few thousand entries stay in memory; past a megabyte they go on in a private
// temporary file (in $TMPDIR, else /var/tmp), so that a text whose every line is a heading (millions of them) needs no more
// memory than a short one. Read back in order, as many times as the book's lists need.
class BookContents
{
public:
    struct Entry
    {
        bool chapter = false;  // begins a page; else a section in the page before it
        int level = 1;         // 1 at the top; never more than one below the entry before
        QByteArray title;      // UTF-8
        QByteArray target;     // file or file#anchor, from the package folder
    };

    BookContents();
    ~BookContents();
    BookContents(const BookContents&) = delete;
    BookContents& operator=(const BookContents&) = delete;

    // Throws EFCreateError or EWriteError when the temporary file cannot take it.
    // level: as asked, but at most one below the entry before (the first is at 1), and at most
    // deepestLevel.
    void add(bool chapter, int level, const QString& title, const QByteArray& target);
    static constexpr int deepestLevel = 8;
    // The deepest level of an entry so far.
    int depth() const { return m_depth; }
    bool empty() const { return m_count == 0; }
    // The first chapter, where a reader's "start of the text" leads.
    const Entry& first() const { return m_first; }
    // Each entry in order. Throws EReadError when the temporary file cannot be read back.
    void forEach(const std::function<void(const Entry&)>& visit);

private:
    void spill();

    PodBuffer<char> m_records;  // not yet in the file
    QByteArray m_folder;   // of the temporary file, once there is one
    int m_file = -1;
    std::uint64_t m_fileSize = 0;
    std::uint64_t m_count = 0;
    int m_depth = 0;      // of the deepest entry
    int m_lastLevel = 0;  // of the last
    Entry m_first;
};

} // namespace txtmerge
