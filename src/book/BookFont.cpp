/*
 * Reads a font the user names, makes sure HarfBuzz can cut it, and cuts it to a set of characters.
 * ReadBookFont makes a trial cut through subsetOf, the helper SubsetFont uses later for the real
 * one, once a CodePoints has gathered the characters. Blobs point into the caller's QByteArray, so
 * the bytes must stay alive and unchanged while a blob or a face on them is in use.
 */
#include "BookFont.h"

#include "base/Errors.h"
#include "io/WholeFile.h"
#include "text/FileNameText.h"

#include <hb-subset.h>
#include <hb.h>

#include <memory>

namespace txtmerge {

namespace {

// The deleters give back one reference each; HarfBuzz frees an object when its last reference
// goes.
struct BlobDeleter
{
    void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct FaceDeleter
{
    void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct InputDeleter
{
    void operator()(hb_subset_input_t* input) const { hb_subset_input_destroy(input); }
};
using Blob = std::unique_ptr<hb_blob_t, BlobDeleter>;
using Face = std::unique_ptr<hb_face_t, FaceDeleter>;
using Input = std::unique_ptr<hb_subset_input_t, InputDeleter>;

// HarfBuzz reads the bytes where they are; they outlive the blob.
Blob blobOf(const QByteArray& bytes)
{
    return Blob(hb_blob_create(bytes.constData(), unsigned(bytes.size()), HB_MEMORY_MODE_READONLY,
                               nullptr, nullptr));
}

// The subset's bytes, or empty when HarfBuzz could not cut it.
QByteArray subsetOf(const QByteArray& bytes, unsigned faceIndex, const CodePoints* characters)
{
    const Blob blob = blobOf(bytes);
    const Face face(hb_face_create(blob.get(), faceIndex));
    const Input input(hb_subset_input_create_or_fail());
    if (!input)
        return {};
    // The set belongs to the input and goes with it, so it gets no owner of its own here.
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    // Without characters this is the trial cut, for 0x20 to 0x7E.
    if (characters)
        characters->forEach([unicodes](std::uint32_t c) { hb_set_add(unicodes, c); });
    else
        hb_set_add_range(unicodes, 0x20, 0x7E);
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NO_HINTING);
    const Face subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset)
        return {};
    // data points into result, so the bytes are copied out before result is released on return.
    const Blob result(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(result.get(), &length);
    return length ? QByteArray(data, qsizetype(length)) : QByteArray();
}

} // namespace

// 0x110000 / 64 is 17408 words, all there from the start, so set() can index without growing the
// vector; it must get code points below 0x110000 only.
CodePoints::CodePoints() : m_bits(0x110000 / 64, 0) {}

// Decodes the bytes by hand. Each call stands alone, so a character must not be split between two
// calls.
void CodePoints::add(const char* stored, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(stored);
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            set(lead);
            ++i;
            continue;
        }
        // The lead byte gives the length, and 0x7F >> length masks its payload. For E4 B8 AD:
        // length 3, mask 0x0F, so c starts at 4, becomes 0x138 and then 0x4E2D.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A stray continuation byte, or a character cut off by the end, is passed over one byte at
        // a time.
        if (length == 1 || i + length > size) {
            ++i; // no character starts here
            continue;
        }
        std::uint32_t c = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (bytes[i + k] & 0x3F);
        // A lone surrogate is left out, and so is a value past Unicode's end, which would index
        // beyond m_bits.
        if (c < 0x110000 && !(c >= 0xD800 && c <= 0xDFFF))
            set(c);
        i += length;
    }
}

void CodePoints::add(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    add(utf8.constData(), std::size_t(utf8.size()));
}

std::size_t CodePoints::count() const
{
    // Counts different characters: one that comes again sets the same bit.
    std::size_t count = 0;
    for (std::uint64_t bits : m_bits)
        count += std::size_t(std::popcount(bits));
    return count;
}

std::optional<BookFontFile> ReadBookFont(const QByteArray& path, unsigned face, QString& error)
{
    std::optional<QByteArray> bytes = ReadWholeFile(path, mostFontBytes, error);
    if (!bytes)
        return std::nullopt;
    const unsigned faces = hb_face_count(blobOf(*bytes).get());
    if (faces == 0) {
        error = QStringLiteral("Not a TrueType or OpenType font");
        return std::nullopt;
    }
    // Faces count from 0: asking for face 2 of a collection of two gives "Has 2 faces, 0 to 1".
    if (face >= faces) {
        error = faces == 1 ? QStringLiteral("Has one face, 0")
                           : QStringLiteral("Has %1 faces, 0 to %2").arg(faces).arg(faces - 1);
        return std::nullopt;
    }
    {
        // The face keeps its own reference to the blob, so the temporary may go at the end of this
        // line. HarfBuzz returns an empty face rather than null for data it cannot use, hence the
        // glyph count as the test.
        const Face tried(hb_face_create(blobOf(*bytes).get(), face));
        if (hb_face_get_glyph_count(tried.get()) == 0) {
            error = QStringLiteral("A font without glyphs");
            return std::nullopt;
        }
    }
    // Cut for the printable ASCII characters: a font HarfBuzz cannot cut fails here, before
    // the merge, rather than at the book's end.
    if (subsetOf(*bytes, face, nullptr).isEmpty()) {
        error = QStringLiteral("HarfBuzz cannot make a subset of it");
        return std::nullopt;
    }
    return BookFontFile{std::move(*bytes), face, FileNameText(path)};
}

EmbeddedFont SubsetFont(const BookFontFile& font, const CodePoints& characters)
{
    QByteArray bytes = subsetOf(font.bytes, font.face, &characters);
    if (bytes.isEmpty())
        throw Exception(
            QStringLiteral("HarfBuzz cannot make a subset of the font \"%1\"").arg(font.name));
    // Tested before the return, whose braces move the bytes away first. OTTO opens an OpenType
    // file with CFF outlines.
    const bool cff = bytes.startsWith("OTTO");
    return {std::move(bytes), cff ? "font/otf" : "font/ttf", cff ? "otf" : "ttf"};
}

std::uint64_t FontSubsetBytes(const BookFontFile& font)
{
    // Measured on the 6763 characters of GB2312 (/usr/bin/time, against the same book without
    // a font): WenQuanYi Micro Hei's 5.2 MB collection (TrueType outlines) peaked 2.8 MB above
    // its bytes; Noto Serif CJK's 26.3 MB one (CFF outlines, which HarfBuzz encodes anew)
    // 108 MB above, 62 MB for a novel's 1871 characters.
    const Face face(hb_face_create(blobOf(font.bytes).get(), font.face));
    // A face without this table gives an empty blob, so its length tells the two kinds of outlines
    // apart.
    const Blob cff(hb_face_reference_table(face.get(), HB_TAG('C', 'F', 'F', ' ')));
    const auto size = std::uint64_t(font.bytes.size());
    const std::uint64_t MiB = std::uint64_t(1) << 20;
    // Both estimates lie above the measured peaks: 26.3 MB with CFF gives about 122 MB against
    // 108, and 5.2 MB with TrueType about 4.7 MB against 2.8.
    return hb_blob_get_length(cff.get()) ? size * 9 / 2 + 4 * MiB : size / 2 + 2 * MiB;
}

} // namespace txtmerge
