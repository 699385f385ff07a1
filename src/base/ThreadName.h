#pragma once

namespace txtmerge {

// Names the calling thread as top -H, gdb and the sanitizers' reports show it ("reader",
// "worker/3"): at most 15 bytes are kept. Where the system has no such call it does nothing.
void NameThisThread(const char* name);

} // namespace txtmerge
