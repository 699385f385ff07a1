#pragma once

#include <cstddef>

namespace txtmerge {

// Where the bytes of an output go: a file that replaces its target at the end, or a stream.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    // Takes all of the bytes or throws EWriteError.
    virtual void write(const char* data, std::size_t size) = 0;
};

} // namespace txtmerge
