/*
 * Routes both signals to the merge's control through file-wide atomics, as a signal handler is
 * handed no object, and puts the earlier handlers back at the end.
 */
#include "SignalCancel.h"

#include "merge/MergeControl.h"

#include <atomic>
#include <csignal>

namespace txtmerge {

namespace {

std::atomic<MergeControl*> cancelled{nullptr};
std::atomic<int> received{0};
struct sigaction previousInt, previousTerm;

void onSignal(int number)
{
    received.store(number);
    if (MergeControl* control = cancelled.load())
        control->cancel();
}

} // namespace

SignalCancel::SignalCancel(MergeControl& control)
{
    static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
    received.store(0);
    // Set before the handlers go in, so the first signal already finds a control to cancel.
    cancelled.store(&control);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

SignalCancel::~SignalCancel()
{
    // The handlers go back before the pointer is cleared; until then a signal still cancels.
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    cancelled.store(nullptr);
}

int SignalCancel::signal() const
{
    return received.load();
}

} // namespace txtmerge
