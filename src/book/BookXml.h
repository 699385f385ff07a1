#pragma once

#include "base/PodBuffer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <cstddef>

namespace txtmerge {

// The XML of the book's pages and lists, written as bytes: the text of a book and its contents
// (millions of headings, some books) pass through here, several times faster than through
// QXmlStreamWriter. Text is escaped, and what XML 1.0 cannot hold (a control character other
// than tab, a lone surrogate, U+FFFE, U+FFFF) becomes U+FFFD.
namespace bookxml {

// The text with U+FFFD for each character that XML cannot hold; QXmlStreamWriter drops some of
// them and keeps others, which leaves the document ill-formed.
QString fit(const QString& text);

// How many bytes from the start of stored UTF-8 (see StoredText.h) can stand in XML text as
// they are.
std::size_t plainLength(const char* stored, std::size_t size);
// Appends stored UTF-8 as XML text.
void appendText(PodBuffer<char>& out, const char* stored, std::size_t size);
void appendText(PodBuffer<char>& out, const QString& text);
// The same for an attribute's value in double quotes.
void appendAttribute(PodBuffer<char>& out, const QString& text);
QByteArray attribute(const QString& text);

inline void append(PodBuffer<char>& out, QByteArrayView bytes)
{
    out.append(bytes.data(), std::size_t(bytes.size()));
}

// The start of an XHTML page, up to its <body>: the page in the language (an attribute's value,
// escaped), with the epub: prefix declared when it uses it, and in its head the character set,
// the title and the elements of head (a link to the stylesheet, a style).
void appendPageStart(PodBuffer<char>& out, QByteArrayView language, const QString& title,
                     bool epubPrefix, QByteArrayView head);

// Hands out on to the device once it holds a block, or all it holds when last, and empties it.
// Returns false once the device has failed a write: the rest of the document is not wanted.
bool send(QIODevice& device, PodBuffer<char>& out, bool last);

} // namespace bookxml

} // namespace txtmerge
