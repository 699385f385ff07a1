#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace txtmerge {

// Which page size the large buffers (PodBuffer's mappings) ask the kernel for. Huge pages cost
// one fault per 2 MiB instead of one per 4 KiB, but the kernel must find (or make, by
// compaction) 2 MiB of free memory in one piece and zero it: on some machines that is twenty
// times cheaper per byte, on others (virtual machines, fragmented memory) slower. So the choice
// is measured once per process rather than fixed.
enum class PageAdvice
{
    LeaveAsIs, // no advice: the machine's setting decides
    Huge,      // MADV_HUGEPAGE
    Small,     // MADV_NOHUGEPAGE
};

// The machine's transparent huge page setting, as the kernel shows it in
// /sys/kernel/mm/transparent_hugepage.
struct HugePageSettings
{
    enum class Enabled
    {
        Always,
        Madvise,
        Never,
        Unknown
    };
    // Whether a huge page's fault may wait for the kernel to compact memory.
    enum class Defrag
    {
        Always,
        Defer,
        DeferMadvise,
        Madvise,
        Never,
        Unknown
    };

    Enabled enabled = Enabled::Unknown;
    Defrag defrag = Defrag::Unknown;
    std::size_t hugePageBytes = 0; // 0 when the kernel does not say
};

// What the first touch of fresh memory costs, in nanoseconds per byte, in each page size.
struct FirstTouchCost
{
    double huge = 0;
    double small = 0;
};

// Reads the setting from folder (the kernel's unless a test gives another). A missing file, or
// one whose text the program does not know, gives Unknown.
HugePageSettings readHugePageSettings(const std::string& folder);

// The advice for settings: none where advice cannot bring huge pages; elsewhere whichever page
// size measure() finds cheaper to touch first, said the way the setting needs it. measure runs
// only where there is a choice.
PageAdvice choosePageAdvice(const HugePageSettings& settings,
                            const std::function<FirstTouchCost()>& measure);

// The advice that TXTMERGE_HUGE_PAGES asks for ("huge", "small"); nullopt for "auto", an unset
// variable or any other text.
std::optional<PageAdvice> pageAdviceAsked(const char* variable);

// The advice for this process: TXTMERGE_HUGE_PAGES's if it asks for one, else the choice for the
// kernel's setting with a real probe (HugePageProbe). Decided once, on first use, by whichever
// thread comes first. Where TXTMERGE_HUGE_PAGES is set at all, for benchmarks, the decision and
// what it rests on are written to standard error as one line starting "txtmerge: pages".
PageAdvice processPageAdvice();

// Advises the pages of [block, block + bytes) as advice says (nothing where the kernel has no
// such advice).
void advisePages(void* block, std::size_t bytes, PageAdvice advice);

} // namespace txtmerge
