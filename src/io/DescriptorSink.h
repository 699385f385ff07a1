#pragma once

#include "ByteSink.h"

namespace txtmerge {

// Writes to a descriptor the caller keeps open, such as standard output, as the bytes are made:
// there is no temporary file and nothing to replace, so a run that fails part-way has already
// handed on what it wrote. A reader that goes away raises SIGPIPE as for any other writer.
class DescriptorSink final : public ByteSink
{
public:
    explicit DescriptorSink(int descriptor) : m_descriptor(descriptor) {}

    void write(const char* data, std::size_t size) override;

private:
    int m_descriptor;
};

} // namespace txtmerge
