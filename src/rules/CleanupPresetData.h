#pragma once

#include <cstddef>

// The rule sets that come with the program (data/rules/*.json), built into it by
// cmake/EmbedFiles.cmake, so that a preset never depends on where the program is installed.
namespace txtmerge::cleanuppresets {

struct Embedded
{
    const char* name; // the file's name without .json
    const char* bytes;
    std::size_t size;
};

extern const Embedded files[];
extern const std::size_t fileCount;

} // namespace txtmerge::cleanuppresets
