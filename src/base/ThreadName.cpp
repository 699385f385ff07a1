#include "ThreadName.h"

#include <cstring>

#if defined(__linux__) && defined(__GLIBC__)
#include <pthread.h>
#endif

namespace txtmerge {

void NameThisThread(const char* name)
{
#if defined(__linux__) && defined(__GLIBC__)
    // The kernel refuses a longer name whole; its first 15 bytes are better than none.
    char shortened[16] = {};
    std::strncpy(shortened, name, sizeof shortened - 1);
    ::pthread_setname_np(::pthread_self(), shortened);
#else
    (void)name;
#endif
}

} // namespace txtmerge
