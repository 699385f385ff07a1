#pragma once

#include <cstdint>

namespace txtmerge {

// How the removal on the disk tells whoever runs it how far it has come, and learns of a cancel:
// an interface of its own, so that it knows nothing of the merge around it. Called on the thread
// that runs the removal.
class RemovalProgress
{
public:
    // Bytes it will read on the disk, as soon as it knows of them (negative to set an estimate
    // right).
    virtual void addToTotal(std::int64_t bytes) = 0;
    virtual void addDone(std::int64_t bytes) = 0;
    // A point where it may stop: throws whatever stops the caller's work.
    virtual void checkpoint() = 0;

protected:
    ~RemovalProgress() = default;
};

} // namespace txtmerge
