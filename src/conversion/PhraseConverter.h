#pragma once

#include "PhraseTable.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace txtmerge {

// One of OpenCC's configurations (t2s, s2twp, ...) applied as OpenCC applies it, on this
// program's own tables: the text is cut into phrases by the longest keys of the segmentation's
// dictionary, then each phrase, and each run of text between phrases, goes through the
// conversions in turn, each replacing the longest keys of its dictionaries from the start of
// the piece. The bytes equal OpenCC's own; it is several times faster, takes any number of
// threads at once, and keeps what follows a NUL, where OpenCC's converter stops.
class PhraseConverter
{
public:
    // configuration: a file name as OpenCC takes it ("t2s.json"). Throws std::runtime_error with
    // OpenCC's message when it cannot be loaded.
    explicit PhraseConverter(const std::string& configuration);

    // Appends text's conversion to out.
    void convert(std::string_view text, std::string& out) const;

private:
    void convertPiece(std::string_view piece, std::string& out) const;
    static void replaceKeys(const PhraseTable& table, std::string_view piece, std::string& out);

    std::unique_ptr<PhraseTable> m_segmentation;
    std::vector<std::unique_ptr<PhraseTable>> m_conversions;
};

} // namespace txtmerge
