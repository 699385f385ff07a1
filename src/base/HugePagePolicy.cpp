#include "HugePagePolicy.h"

#include "HugePageProbe.h"
#include "KernelFile.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string_view>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace txtmerge {

namespace {

const char* const kernelFolder = "/sys/kernel/mm/transparent_hugepage";
// Where the kernel does not say: the huge page of x86-64 and of arm64 with 4 KiB pages.
constexpr std::size_t usualHugePage = std::size_t(2) << 20;
// Past this (arm64 with 64 KiB pages has 512 MiB huge pages) the probe would touch too much, and
// the buffers are seldom that large: no advice.
constexpr std::size_t largestProbedHugePage = std::size_t(32) << 20;
// Where a huge page's fault may wait for compaction, huge pages must win the probe by this much:
// a few pages taken from free memory do not show what compaction costs once gigabytes are taken.
constexpr double clearWin = 0.75;

std::string fileText(const std::string& path)
{
    return ReadKernelFile(QString::fromStdString(path)).toStdString();
}

// The word the kernel marks as chosen, "[like] this"; empty unless exactly one is marked.
std::string chosenWord(const std::string& text)
{
    const auto open = text.find('[');
    const auto close = text.find(']', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos ||
        text.find('[', open + 1) != std::string::npos ||
        text.find(']', close + 1) != std::string::npos)
        return {};
    return text.substr(open + 1, close - open - 1);
}

HugePageSettings::Enabled enabledFrom(const std::string& word)
{
    using Enabled = HugePageSettings::Enabled;
    if (word == "always")
        return Enabled::Always;
    if (word == "madvise")
        return Enabled::Madvise;
    if (word == "never")
        return Enabled::Never;
    return Enabled::Unknown;
}

HugePageSettings::Defrag defragFrom(const std::string& word)
{
    using Defrag = HugePageSettings::Defrag;
    if (word == "always")
        return Defrag::Always;
    if (word == "defer")
        return Defrag::Defer;
    if (word == "defer+madvise")
        return Defrag::DeferMadvise;
    if (word == "madvise")
        return Defrag::Madvise;
    if (word == "never")
        return Defrag::Never;
    return Defrag::Unknown;
}

std::size_t bytesFrom(const std::string& text)
{
    std::istringstream in(text);
    unsigned long long bytes = 0;
    std::string rest;
    // An unsigned read takes "-1" as the largest number.
    if (!(in >> std::ws) || !std::isdigit(in.peek()) || !(in >> bytes) || (in >> rest) ||
        bytes == 0)
        return 0;
    return std::size_t(bytes);
}

const char* nameOf(HugePageSettings::Enabled enabled)
{
    static const char* const names[] = {"always", "madvise", "never", "unknown"};
    return names[int(enabled)];
}

const char* nameOf(HugePageSettings::Defrag defrag)
{
    static const char* const names[] = {"always",  "defer", "defer+madvise",
                                        "madvise", "never", "unknown"};
    return names[int(defrag)];
}

const char* nameOf(PageAdvice advice)
{
    static const char* const names[] = {"none", "huge", "small"};
    return names[int(advice)];
}

// The pages the buffers get under settings with advice.
bool getsHugePages(const HugePageSettings& settings, PageAdvice advice)
{
    using Enabled = HugePageSettings::Enabled;
    if (advice == PageAdvice::Huge)
        return settings.enabled == Enabled::Always || settings.enabled == Enabled::Madvise;
    return advice == PageAdvice::LeaveAsIs && settings.enabled == Enabled::Always;
}

// What the process decided, and whether huge pages have lost since.
struct ProcessDecision
{
    PageAdvice advice = PageAdvice::LeaveAsIs;
    bool asked = false;   // by TXTMERGE_HUGE_PAGES: kept whatever happens
    bool told = false;    // TXTMERGE_HUGE_PAGES is set: the decisions go to standard error
    double small = 0;     // the probe's price of small pages, ns a byte; 0 when not probed
};

ProcessDecision decideForThisProcess()
{
    const char* variable = std::getenv("TXTMERGE_HUGE_PAGES");
    const HugePageSettings settings = readHugePageSettings(kernelFolder);
    FirstTouchCost measured;
    bool probed = false;
    const std::optional<PageAdvice> asked = pageAdviceAsked(variable);
    const PageAdvice advice = asked ? *asked : choosePageAdvice(settings, [&] {
        probed = true;
        measured =
            measureFirstTouch(settings.hugePageBytes ? settings.hugePageBytes : usualHugePage);
        return measured;
    });
    if (variable) {
        char probe[96] = "not probed";
        if (probed)
            std::snprintf(probe, sizeof probe, "first touch huge %.3f ns/B, small %.3f ns/B",
                          measured.huge, measured.small);
        std::fprintf(stderr, "txtmerge: pages %s (advice %s%s; enabled %s, defrag %s; %s)\n",
                     getsHugePages(settings, advice) ? "huge" : "small", nameOf(advice),
                     asked ? ", asked" : "", nameOf(settings.enabled), nameOf(settings.defrag),
                     probe);
    }
    return {advice, asked.has_value(), variable != nullptr, probed ? measured.small : 0};
}

const ProcessDecision& processDecision()
{
    static const ProcessDecision decision = decideForThisProcess();
    return decision;
}

// Huge pages until they lose, where the probe chose them.
std::atomic<bool> hugePagesLost{false};

} // namespace

HugePageSettings readHugePageSettings(const std::string& folder)
{
    HugePageSettings settings;
    settings.enabled = enabledFrom(chosenWord(fileText(folder + "/enabled")));
    settings.defrag = defragFrom(chosenWord(fileText(folder + "/defrag")));
    settings.hugePageBytes = bytesFrom(fileText(folder + "/hpage_pmd_size"));
    return settings;
}

PageAdvice choosePageAdvice(const HugePageSettings& settings,
                            const std::function<FirstTouchCost()>& measure)
{
    using Enabled = HugePageSettings::Enabled;
    using Defrag = HugePageSettings::Defrag;
    if (settings.enabled != Enabled::Always && settings.enabled != Enabled::Madvise)
        return PageAdvice::LeaveAsIs;
    if (settings.hugePageBytes > largestProbedHugePage)
        return PageAdvice::LeaveAsIs;
    const FirstTouchCost cost = measure();
    if (!(cost.huge > 0 && cost.small > 0)) // the probe could not tell
        return PageAdvice::LeaveAsIs;
    const bool mayStall = settings.defrag != Defrag::Never && settings.defrag != Defrag::Defer;
    const bool hugeWins = cost.huge <= cost.small * (mayStall ? clearWin : 1.0);
    // Under always, huge pages are advised too: the probe timed advised ones, which may compact
    // memory to get one where the unadvised take a small page (defrag madvise); and only advised
    // pages are watched, to give way when they cost too much.
    if (settings.enabled == Enabled::Always)
        return hugeWins ? PageAdvice::Huge : PageAdvice::Small;
    return hugeWins ? PageAdvice::Huge : PageAdvice::LeaveAsIs;
}

std::optional<PageAdvice> pageAdviceAsked(const char* variable)
{
    if (!variable)
        return std::nullopt;
    const std::string_view text(variable);
    if (text == "huge")
        return PageAdvice::Huge;
    if (text == "small")
        return PageAdvice::Small;
    return std::nullopt;
}

bool HugePageWatch::faulted(std::size_t bytes, double nanoseconds)
{
    constexpr std::size_t stretch = std::size_t(16) << 20;
    constexpr double lossFactor = 2.0;
    if (m_lost || m_small <= 0)
        return m_lost;
    m_bytes += bytes;
    m_nanoseconds += nanoseconds;
    if (m_bytes >= stretch) {
        m_lastStretch = m_nanoseconds / double(m_bytes);
        m_lost = m_lastStretch > m_small * lossFactor;
        m_bytes = 0;
        m_nanoseconds = 0;
    }
    return m_lost;
}

PageAdvice processPageAdvice()
{
    const ProcessDecision& decision = processDecision();
    if (decision.advice == PageAdvice::Huge && hugePagesLost.load(std::memory_order_relaxed))
        return PageAdvice::Small;
    return decision.advice;
}

void reportHugePageFaults(std::size_t bytes, double nanoseconds)
{
    const ProcessDecision& decision = processDecision();
    if (decision.asked || decision.advice != PageAdvice::Huge || decision.small <= 0)
        return;
    static std::mutex mutex;
    static HugePageWatch watch(decision.small);
    std::lock_guard lock(mutex);
    if (hugePagesLost.load(std::memory_order_relaxed) || !watch.faulted(bytes, nanoseconds))
        return;
    hugePagesLost.store(true, std::memory_order_relaxed);
    if (decision.told)
        std::fprintf(stderr, "txtmerge: pages small from here on (huge pages cost %.3f ns/B "
                             "faulted in, against %.3f for small ones at the probe)\n",
                     watch.lastStretch(), decision.small);
}

void advisePages(void* block, std::size_t bytes, PageAdvice advice)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    if (advice == PageAdvice::Huge)
        ::madvise(block, bytes, MADV_HUGEPAGE);
    else if (advice == PageAdvice::Small)
        ::madvise(block, bytes, MADV_NOHUGEPAGE);
#else
    (void)block;
    (void)bytes;
    (void)advice;
#endif
}

} // namespace txtmerge
