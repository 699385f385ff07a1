#pragma once

#include "PhraseTable.h"

#include <QByteArray>
#include <QString>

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
    // name: the configuration, read from dataFolder (see ReadOpenCcConfiguration, whose
    // EFOpenError it throws).
    PhraseConverter(const QString& name, const QByteArray& dataFolder);

    // Appends text's conversion to out.
    void convert(std::string_view text, std::string& out) const;
    // Bytes of memory the tables hold.
    std::size_t memoryUsed() const;

private:
    void convertPiece(std::string_view piece, std::string& out) const;
    static void replaceKeys(const PhraseTable& table, std::string_view piece, std::string& out);

    // The segmentation's dictionaries mostly lead a conversion's group (s2t cuts by STPhrases
    // and converts by STPhrases, then STCharacters): it then asks that group's table, of its
    // dictionaries only, and the table is made and held once.
    std::shared_ptr<const PhraseTable> m_segmentation;
    std::uint32_t m_segmentationAmong = ~0u;
    std::vector<std::shared_ptr<const PhraseTable>> m_conversions;
};

} // namespace txtmerge
