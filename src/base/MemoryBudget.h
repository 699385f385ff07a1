#pragma once

#include <QString>

#include <cstddef>
#include <optional>

namespace txtmerge {

// Bytes of memory this process may use without pushing the system into swapping: what the
// system reports as available, and no more than what a control group's limit leaves.
std::size_t AvailableMemory();

// A size as a user writes it: bytes, or a number with the suffix K, M or G (powers of 1024), as
// in "512M". Nothing for anything else, zero included.
std::optional<std::size_t> ParseMemorySize(const QString& text);

} // namespace txtmerge
