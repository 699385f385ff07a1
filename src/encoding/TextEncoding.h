#pragma once

#include "base/PodBuffer.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

namespace txtmerge {

// Takes the text of some bytes in stretches, from a decoder that passes runs of ASCII on as they
// are: the line store splits those without decoding them.
class DecodedStretches
{
public:
    // Takes ASCII bytes from the start of bytes, as far as it likes; returns how many it took.
    virtual std::size_t ascii(const char* bytes, std::size_t size) = 0;
    // Takes decoded text.
    virtual void text(const char16_t* units, std::size_t count) = 0;

protected:
    ~DecodedStretches() = default;
};

// Turns text into bytes for one save. It may carry state from one call to the next (UTF-7 keeps
// its shift state), so one encoder serves one output from its first line to its last.
class TextEncoder
{
public:
    virtual ~TextEncoder() = default;
    // Appends the bytes of text to out.
    virtual void encode(QStringView text, PodBuffer<char>& out) = 0;
    // Ends the output: closes any open shift sequence.
    virtual void finish(PodBuffer<char>& /*out*/) {}
    // Whether ASCII comes out as the same bytes and the encoder holds nothing back once it has
    // been given an ASCII character, so that runs of ASCII may bypass it.
    virtual bool keepsAsciiAsIs() const { return false; }
    // The characters so far that the encoding cannot hold, written as its substitute.
    virtual std::uint64_t unencodableCharacters() const { return 0; }
};

// A text encoding: one of the six of the encoding list, or another code page that detection finds
// in a file (Kind::CodePage, see CodePageEncodings.h). All are process-wide shared objects,
// created on first use and never freed; whoever receives one only borrows it.
class TextEncoding
{
public:
    enum class Kind { Ansi, Unicode, BigEndianUnicode, Ascii, Utf8, Utf7, CodePage };

    // Each throws EEncodingError when the system has no table for the code page.
    static const TextEncoding& ANSI() { return shared(Kind::Ansi); }
    static const TextEncoding& Unicode() { return shared(Kind::Unicode); }
    static const TextEncoding& BigEndianUnicode() { return shared(Kind::BigEndianUnicode); }
    static const TextEncoding& ASCII() { return shared(Kind::Ascii); }
    static const TextEncoding& UTF8() { return shared(Kind::Utf8); }
    static const TextEncoding& UTF7() { return shared(Kind::Utf7); }
    // One of the six; not for Kind::CodePage.
    static const TextEncoding& shared(Kind kind);

    virtual ~TextEncoding() = default;

    Kind kind() const { return m_kind; }
    int CodePage() const { return m_codePage; }
    QByteArray GetPreamble() const { return m_preamble; }
    const QByteArray& preamble() const { return m_preamble; }

    QByteArray GetBytes(QStringView text) const;
    QString GetString(QByteArrayView bytes) const;

    // Appends the text of bytes to out. Bytes that form no character become U+FFFD; nothing
    // is ever reported.
    virtual void decode(const char* bytes, std::size_t size, PodBuffer<char16_t>& out) const = 0;
    virtual std::unique_ptr<TextEncoder> newEncoder() const = 0;
    // How many of the bytes decode() would turn into U+FFFD. A character cut at the end counts
    // only when complete is true (otherwise its rest may follow).
    virtual std::size_t undecodableBytes(const char* bytes, std::size_t size,
                                         bool complete) const = 0;
    // How many bytes from the start make whole characters: cut there, each side decodes on its
    // own to the text of the whole (size when all of them do). 0 where the encoding carries a
    // state from character to character (UTF-7): no such cut can be told.
    virtual std::size_t wholeCharacters(const char* bytes, std::size_t size) const = 0;
    // Hands the text of bytes to into in stretches, the same text decode() gives, when the
    // encoding has this faster way; false (and nothing handed) when it has none.
    virtual bool decodeInStretches(const char* /*bytes*/, std::size_t /*size*/,
                                   DecodedStretches& /*into*/) const
    {
        return false;
    }

protected:
    TextEncoding(Kind kind, int codePage, QByteArray preamble)
        : m_kind(kind), m_codePage(codePage), m_preamble(std::move(preamble))
    {
    }

private:
    Kind m_kind;
    int m_codePage;
    QByteArray m_preamble;
};

} // namespace txtmerge
