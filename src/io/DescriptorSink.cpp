/*
 * Loops over partial writes until the descriptor has taken every byte, retrying when a signal
 * interrupts.
 */
#include "DescriptorSink.h"

#include "base/Errors.h"

#include <cerrno>
#include <unistd.h>

namespace txtmerge {

void DescriptorSink::write(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A zero return also throws, so the loop cannot spin without progress.
        if (written <= 0)
            throw StreamWriteError();
        data += written;
        size -= std::size_t(written);
    }
}

} // namespace txtmerge
