#pragma once

#include "PhraseTable.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

namespace txtmerge {

// Where OpenCC keeps its configurations and dictionaries: the data folder of the OpenCC the
// program was built with (/usr/share/opencc).
QByteArray OpenCcDataFolder();

// What one of OpenCC's configurations (s2t, t2s, ...) is made of: the dictionaries that cut the
// text into phrases, and the conversions in their order, each a group of dictionaries tried in
// turn. The entries are read out of OpenCC's own dictionary files, each file once.
struct OpenCcConfiguration
{
    using Group = std::vector<const PhraseTable::Dictionary*>; // into dictionaries
    Group segmentation;
    std::vector<Group> conversions;
    std::map<QByteArray, PhraseTable::Dictionary> dictionaries; // by path
};

// Reads the configuration name (s2t reads s2t.json) from dataFolder, and every dictionary it
// names from there too, each by its absolute path, through the program's guarded reader:
// OpenCC's own loader looks in the working directory first, where a planted s2t.json or
// STPhrases.ocd2 would change the conversion, and a FIFO would hang it. A dictionary's name
// must be a plain file name in the folder. Throws EFOpenError naming the file that failed: one
// missing, unreadable, not a regular file, larger than it may be, or not what OpenCC makes.
OpenCcConfiguration ReadOpenCcConfiguration(const QString& name,
                                            const QByteArray& dataFolder = OpenCcDataFolder());

} // namespace txtmerge
