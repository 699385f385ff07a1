#pragma once

namespace txtmerge {

class MergeControl;

// While it lives, SIGINT and SIGTERM cancel the merge instead of killing the program, so that
// it can remove its temporary files; signal() then tells which one came (0 for none). One at a
// time.
class SignalCancel
{
public:
    explicit SignalCancel(MergeControl& control);
    ~SignalCancel();
    SignalCancel(const SignalCancel&) = delete;
    SignalCancel& operator=(const SignalCancel&) = delete;

    int signal() const;
};

} // namespace txtmerge
