#pragma once

#include <cstddef>
#include <functional>

namespace txtmerge {

// Where a writer's bytes go: a file that takes its target's place only at the end, or a stream
// that is already open and takes the bytes as they come.
class OutputSink
{
public:
    virtual ~OutputSink() = default;

    // Throws EWriteError when the system takes fewer bytes than given.
    virtual void write(const char* data, std::size_t size) = 0;
    // Ends the output once every byte is written. With a yield function, a long wait runs beside
    // the caller, which yields every few milliseconds meanwhile. Throws EWriteError.
    virtual void commit(const std::function<void()>& yield = {}) = 0;
};

} // namespace txtmerge
