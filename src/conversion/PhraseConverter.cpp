/*
 * Applies an OpenCC configuration to text with phrase tables. The constructor makes one table for
 * each conversion and one for the segmentation, shared where it can be. convert cuts the text into
 * phrases and the runs between them, convertPiece takes each piece through the whole chain, and
 * replaceKeys does a single conversion. After construction the tables are only read.
 */
#include "PhraseConverter.h"

#include "OpenCcConfiguration.h"

#include <algorithm>

namespace txtmerge {

PhraseConverter::PhraseConverter(const QString& name, const QByteArray& dataFolder)
{
    // Needed only while the tables are made: they keep their own copy of the values.
    const OpenCcConfiguration configuration = ReadOpenCcConfiguration(name, dataFolder);
    const OpenCcConfiguration::Group& segmentation = configuration.segmentation;
    for (const OpenCcConfiguration::Group& conversion : configuration.conversions) {
        m_conversions.push_back(std::make_shared<const PhraseTable>(conversion));
        // The sizes are compared first, as std::equal reads as many of the conversion's pointers
        // as the segmentation has.
        if (!m_segmentation && segmentation.size() <= conversion.size() &&
            std::equal(segmentation.begin(), segmentation.end(), conversion.begin())) {
            m_segmentation = m_conversions.back();
            // One bit for each leading dictionary: two give binary 11. Shifting by 32 would be
            // undefined, so a full group takes all ones.
            m_segmentationAmong =
                segmentation.size() >= 32 ? ~0u : (std::uint32_t(1) << segmentation.size()) - 1;
        }
    }
    if (!m_segmentation)
        m_segmentation = std::make_shared<const PhraseTable>(segmentation);
}

std::size_t PhraseConverter::memoryUsed() const
{
    std::size_t bytes = 0;
    for (const std::shared_ptr<const PhraseTable>& table : m_conversions)
        bytes += table->memoryUsed();
    // A segmentation table shared with a conversion is already counted.
    if (std::find(m_conversions.begin(), m_conversions.end(), m_segmentation) ==
        m_conversions.end())
        bytes += m_segmentation->memoryUsed();
    return bytes;
}

void PhraseConverter::convert(std::string_view text, std::string& out) const
{
    // Phrases of the segmentation's dictionary each go through the conversions alone, and so
    // does each run of text between them.
    std::size_t runFrom = 0;
    for (std::size_t at = 0; at < text.size();) {
        const PhraseTable::Match phrase =
            m_segmentation->longestAt(text.data() + at, text.size() - at, m_segmentationAmong);
        if (phrase.length == 0) {
            // Steps over one whole character, which stays part of the run begun at runFrom.
            at += phrase.first;
            continue;
        }
        // The run goes out before the phrase, to keep the text's order.
        if (runFrom < at)
            convertPiece(text.substr(runFrom, at - runFrom), out);
        convertPiece(text.substr(at, phrase.length), out);
        at += phrase.length;
        runFrom = at;
    }
    if (runFrom < text.size())
        convertPiece(text.substr(runFrom), out);
}

void PhraseConverter::convertPiece(std::string_view piece, std::string& out) const
{
    if (m_conversions.empty()) {
        out += piece;
        return;
    }
    // Between conversions the piece lives in this thread's two buffers, kept from call to call.
    thread_local std::string buffers[2];
    std::string_view current = piece;
    for (std::size_t i = 0; i + 1 < m_conversions.size(); ++i) {
        // The buffers take turns because current may view the one written last, and clearing that
        // would destroy the input. The last conversion writes straight to out.
        std::string& next = buffers[i % 2];
        next.clear();
        replaceKeys(*m_conversions[i], current, next);
        current = next;
    }
    replaceKeys(*m_conversions.back(), current, out);
}

void PhraseConverter::replaceKeys(const PhraseTable& table, std::string_view piece,
                                  std::string& out)
{
    std::size_t keptFrom = 0; // characters no key starts with are copied a run at a time
    for (std::size_t at = 0; at < piece.size();) {
        const PhraseTable::Match key = table.longestAt(piece.data() + at, piece.size() - at);
        if (key.length == 0) {
            at += key.first;
            continue;
        }
        out.append(piece.data() + keptFrom, at - keptFrom);
        out += key.value;
        at += key.length;
        keptFrom = at;
    }
    out.append(piece.data() + keptFrom, piece.size() - keptFrom);
}

} // namespace txtmerge
