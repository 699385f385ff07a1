#pragma once

#include "base/PodBuffer.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace txtmerge {

// The book's table of contents as its headings come: chapters and the sections under them, in
// order. A few thousand entries stay in memory; past a megabyte they go on in a private
// temporary file (in $TMPDIR, else /var/tmp), so that a text whose every line is a heading (millions of them) needs no more
// memory than a short one. Read back in order, as many times as the book's lists need.
class BookContents
{
public:
    struct Entry
    {
        bool chapter = false;  // else a section of the chapter before it
        QByteArray title;      // UTF-8
        QByteArray target;     // file or file#anchor, from the package folder
    };

    BookContents();
    ~BookContents();
    BookContents(const BookContents&) = delete;
    BookContents& operator=(const BookContents&) = delete;

    // Throws EFCreateError or EWriteError when the temporary file cannot take it.
    void add(bool chapter, const QString& title, const QByteArray& target);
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
    Entry m_first;
};

} // namespace txtmerge
