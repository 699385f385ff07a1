#pragma once

#include <QByteArray>
#include <QString>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace txtmerge {

// The characters a book's text uses, as it goes: a bit for each code point of Unicode, 136 KiB
// whatever the text's size.
class CodePoints
{
public:
    static constexpr std::size_t memoryBytes = 0x110000 / 8;

    CodePoints();
    // Stored UTF-8 (see StoredText.h): a lone surrogate, as stored, is no character.
    void add(const char* stored, std::size_t size);
    void add(const QString& text);
    std::size_t count() const;
    // Each code point, in order.
    template <class Visit> void forEach(Visit visit) const
    {
        for (std::size_t word = 0; word < m_bits.size(); ++word)
            for (std::uint64_t bits = m_bits[word]; bits; bits &= bits - 1)
                visit(std::uint32_t(word * 64 + std::size_t(std::countr_zero(bits))));
    }

private:
    void set(std::uint32_t codePoint)
    {
        m_bits[codePoint >> 6] |= std::uint64_t(1) << (codePoint & 63);
    }
    std::vector<std::uint64_t> m_bits;
};

// A font the user gives for a book: TrueType, OpenType, or a face of a collection of them.
struct BookFontFile
{
    QByteArray bytes;
    unsigned face = 0; // in a collection; 0 for a single font
    QString name;      // the file as messages name it
};

// A font embedded in the book: its bytes and how the package lists them.
struct EmbeddedFont
{
    QByteArray bytes;
    QByteArray mediaType; // font/ttf (TrueType outlines) or font/otf (CFF outlines)
    QByteArray extension; // ttf or otf
};

// The most a font file may hold: the largest CJK fonts and collections hold 20 to 40 MB.
constexpr std::uint64_t mostFontBytes = std::uint64_t(64) << 20;

// The font at path (the system's bytes), read as ReadWholeFile reads a file the user named, and
// tried: HarfBuzz must read the face and cut a subset of it. nullopt with the reason when it
// cannot be read, is no font HarfBuzz reads, has no such face ("has 2 faces, 0 and 1"), or
// cannot be subset.
std::optional<BookFontFile> ReadBookFont(const QByteArray& path, unsigned face, QString& error);

// The font cut down to the characters (HarfBuzz's subsetter), with what its layout features
// reach from them (vertical forms, ligatures), without hinting instructions, which readers'
// renderers do not use; a face of a collection comes out as a font of its own. Throws
// Exception naming the font when HarfBuzz cannot cut it.
EmbeddedFont SubsetFont(const BookFontFile& font, const CodePoints& characters);

// What cutting the font holds at its peak, besides the font's own bytes.
std::uint64_t FontSubsetBytes(const BookFontFile& font);

} // namespace txtmerge
