/*
 * Creates the built-in encodings on first use, shares them between threads, and converts whole
 * strings through them. A shared lookup reads its kind's slot and builds an encoding only when
 * that is null. The conversions rest on the virtual newEncoder() and decode().
 */
#include "TextEncoding.h"

#include "AnsiCodePage.h"
#include "IcuCodePageEncoding.h"
#include "Utf16Encoding.h"
#include "Utf8Encoding.h"

#include <array>
#include <atomic>

namespace txtmerge {

namespace {

std::unique_ptr<TextEncoding> create(TextEncoding::Kind kind)
{
    using Kind = TextEncoding::Kind;
    switch (kind) {
    case Kind::Ansi:
        return IcuCodePageEncoding::create(kind, SystemAnsiCodePage());
    case Kind::Unicode:
        return std::make_unique<Utf16Encoding>(Utf16Encoding::LittleEndian);
    case Kind::BigEndianUnicode:
        return std::make_unique<Utf16Encoding>(Utf16Encoding::BigEndian);
    case Kind::Ascii:
        return IcuCodePageEncoding::createAscii();
    case Kind::Utf8:
        return std::make_unique<Utf8Encoding>();
    case Kind::Utf7:
        return IcuCodePageEncoding::create(kind, 65000);
    case Kind::CodePage:  // one per code page, made by CodePageEncodings, never shared
        break;
    }
    return nullptr;
}

// Indexed by the value of Kind, so the shared kinds must be numbered 0 to 5. A filled slot is
// never cleared, which keeps returned references valid.
std::array<std::atomic<const TextEncoding*>, 6> sharedEncodings{};

} // namespace

const TextEncoding& TextEncoding::shared(Kind kind)
{
    auto& slot = sharedEncodings[static_cast<std::size_t>(kind)];
    if (const TextEncoding* existing = slot.load(std::memory_order_acquire))
        return *existing;
    // Two first uses may race: one instance is published, the other is discarded.
    std::unique_ptr<TextEncoding> made = create(kind);
    const TextEncoding* expected = nullptr;
    // On success the slot takes over the pointer, hence release(). On failure the exchange writes
    // the winner's pointer into expected, and made deletes the loser.
    if (slot.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
        return *made.release();
    return *expected;
}

QByteArray TextEncoding::GetBytes(QStringView text) const
{
    PodBuffer<char> bytes;
    auto encoder = newEncoder();
    encoder->encode(text, bytes);
    // Must follow encode(): it flushes what the encoder still holds, such as a high surrogate
    // ending the text.
    encoder->finish(bytes);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QString TextEncoding::GetString(QByteArrayView bytes) const
{
    PodBuffer<char16_t> text;
    decode(bytes.data(), std::size_t(bytes.size()), text);
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

} // namespace txtmerge
