#pragma once

#include <cstddef>
#include <cstdint>

namespace txtmerge {

// Where the bytes of an output go: a file that replaces its target at the end, or a stream.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    // Takes all of the bytes or throws EWriteError.
    virtual void write(const char* data, std::size_t size) = 0;
};

// A sink that can also rewrite bytes it took earlier, as a zip archive's entry headers need. The
// rewrites may reach the file later, but before it is complete.
class PatchableSink : public ByteSink
{
public:
    virtual void patch(std::uint64_t offset, const char* data, std::size_t size) = 0;
};

} // namespace txtmerge
