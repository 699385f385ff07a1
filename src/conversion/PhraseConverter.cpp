#include "PhraseConverter.h"

#include <Config.hpp>
#include <ConversionChain.hpp>
#include <Converter.hpp>
#include <DictGroup.hpp>
#include <Exception.hpp>
#include <Lexicon.hpp>
#include <MaxMatchSegmentation.hpp>

#include <map>
#include <stdexcept>

namespace txtmerge {

namespace {

// A group's dictionaries in the order its lookup tries them; a group within a group tries
// its own in turn, in its place.
void addLeaves(const opencc::DictPtr& dict, std::vector<opencc::DictPtr>& leaves)
{
    if (const auto group = std::dynamic_pointer_cast<opencc::DictGroup>(dict)) {
        for (const opencc::DictPtr& each : group->GetDicts())
            addLeaves(each, leaves);
    } else if (dict) {
        leaves.push_back(dict);
    }
}

class TableMaker
{
public:
    std::unique_ptr<PhraseTable> tableOf(const opencc::DictPtr& dict)
    {
        std::vector<opencc::DictPtr> leaves;
        addLeaves(dict, leaves);
        std::vector<PhraseTable::Dictionary> dictionaries;
        for (const opencc::DictPtr& leaf : leaves)
            dictionaries.push_back(entriesOf(*leaf));
        return std::make_unique<PhraseTable>(dictionaries);
    }

private:
    // Each dictionary's entries are read once, however many tables hold it.
    const PhraseTable::Dictionary& entriesOf(const opencc::Dict& dict)
    {
        PhraseTable::Dictionary& entries = m_read[&dict];
        if (entries.empty()) {
            for (const auto& entry : *dict.GetLexicon())
                entries.push_back({entry->Key(), entry->GetDefault()});
        }
        return entries;
    }

    std::map<const opencc::Dict*, PhraseTable::Dictionary> m_read;
};

} // namespace

PhraseConverter::PhraseConverter(const std::string& configuration)
{
    try {
        opencc::Config config;
        const opencc::ConverterPtr converter = config.NewFromFile(configuration);
        const auto segmentation =
            std::dynamic_pointer_cast<opencc::MaxMatchSegmentation>(converter->GetSegmentation());
        if (!segmentation)
            throw std::runtime_error("its segmentation is not by longest phrases");
        TableMaker maker;
        m_segmentation = maker.tableOf(segmentation->GetDict());
        for (const opencc::ConversionPtr& conversion :
             converter->GetConversionChain()->GetConversions())
            m_conversions.push_back(maker.tableOf(conversion->GetDict()));
    } catch (const opencc::Exception& error) {
        throw std::runtime_error(error.what());
    }
}

void PhraseConverter::convert(std::string_view text, std::string& out) const
{
    // Phrases of the segmentation's dictionary each go through the conversions alone, and so
    // does each run of text between them.
    std::size_t runFrom = 0;
    for (std::size_t at = 0; at < text.size();) {
        const PhraseTable::Match phrase = m_segmentation->longestAt(text.data() + at, text.size() - at);
        if (phrase.length == 0) {
            at += phrase.first;
            continue;
        }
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
        std::string& next = buffers[i % 2];
        next.clear();
        replaceKeys(*m_conversions[i], current, next);
        current = next;
    }
    replaceKeys(*m_conversions.back(), current, out);
}

void PhraseConverter::replaceKeys(const PhraseTable& table, std::string_view piece, std::string& out)
{
    std::size_t keptFrom = 0;  // characters no key starts with are copied a run at a time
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
