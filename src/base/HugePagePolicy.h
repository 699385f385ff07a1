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
// size measure() finds cheaper to touch first (none for small pages under madvise, where they are
// what comes unadvised). measure runs only where there is a choice.
PageAdvice choosePageAdvice(const HugePageSettings& settings,
                            const std::function<FirstTouchCost()>& measure);

// The advice that TXTMERGE_HUGE_PAGES asks for ("huge", "small"); nullopt for "auto", an unset
// variable or any other text.
std::optional<PageAdvice> pageAdviceAsked(const char* variable);

// Watches what huge pages cost as a buffer's pages are faulted in, against what the probe found
// small pages cost. The probe touches a few pages at start, where the memory freed last is at
// hand; once that is used up, fresh memory may cost far more in huge pages (on a virtual
// machine that hands free memory back to its host, seven times what small pages cost, against
// a third of it before). Huge pages have lost once a stretch of 16 MiB cost more than twice the
// small pages' price a byte; a stretch below that starts the count again.
class HugePageWatch
{
public:
    explicit HugePageWatch(double smallNanosecondsPerByte) : m_small(smallNanosecondsPerByte) {}

    // bytes were faulted in, in huge pages, in nanoseconds. Returns whether huge pages have
    // lost, now or before.
    bool faulted(std::size_t bytes, double nanoseconds);
    // What the last whole stretch cost, ns a byte.
    double lastStretch() const { return m_lastStretch; }

private:
    double m_small;  // 0: not known, and huge pages never lose
    std::size_t m_bytes = 0;
    double m_nanoseconds = 0;
    double m_lastStretch = 0;
    bool m_lost = false;
};

// The advice for this process: TXTMERGE_HUGE_PAGES's if it asks for one, else the choice for the
// kernel's setting with a real probe (HugePageProbe), until huge pages lose (see
// reportHugePageFaults): small pages from then on. Decided on first use, by whichever thread
// comes first. Where TXTMERGE_HUGE_PAGES is set at all, for benchmarks, the decision and what it
// rests on are written to standard error as one line starting "txtmerge: pages" (and another if
// huge pages lose).
PageAdvice processPageAdvice();

// bytes advised huge were faulted in, in nanoseconds: the process's HugePageWatch judges, where
// the probe chose huge pages.
void reportHugePageFaults(std::size_t bytes, double nanoseconds);

// Advises the pages of [block, block + bytes) as advice says (nothing where the kernel has no
// such advice).
void advisePages(void* block, std::size_t bytes, PageAdvice advice);

} // namespace txtmerge
