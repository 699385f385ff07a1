#include "LineDecoding.h"

#include "LineList.h"
#include "TextEncoding.h"

#include <QSysInfo>

namespace txtmerge {

void AppendDecodedLines(LineList& lines, const char* bytes, std::size_t size,
                        const TextEncoding& encoding, PodBuffer<char16_t>& scratch)
{
    if (encoding.kind() == TextEncoding::Kind::Utf8) {
        lines.AddUtf8Text(bytes, size);
    } else if (encoding.kind() == TextEncoding::Kind::Unicode &&
               QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        // The file's units are the host's: split them where they lie. An odd last byte is no
        // unit, as for the decoder.
        lines.AddText(reinterpret_cast<const char16_t*>(bytes), size / 2);
    } else if (!encoding.decodeLinesInto(bytes, size, lines)) {
        scratch.clear();
        encoding.decode(bytes, size, scratch);
        lines.AddText(scratch.data(), scratch.size());
    }
}

} // namespace txtmerge
