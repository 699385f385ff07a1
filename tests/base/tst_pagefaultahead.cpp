// The pages of a growing buffer are faulted in ahead of its end, not further than asked; and they
// keep every byte the filler writes, while it writes, and across the moves of the buffer as it
// grows.

#include "base/PageFaultAhead.h"
#include "base/PodBuffer.h"

#include <QTest>

#include <algorithm>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace txtmerge;

class TestPageFaultAhead final : public QObject
{
    Q_OBJECT
private slots:
    void pagesAheadOfTheEndAreFaultedIn();
    void fillerKeepsItsBytes();
};

namespace {

const std::size_t pageBytes = std::size_t(::sysconf(_SC_PAGESIZE));

// How many of the pages from begin (page-aligned) for bytes are in memory.
std::size_t residentPages(const char* begin, std::size_t bytes)
{
    std::vector<unsigned char> pages((bytes + pageBytes - 1) / pageBytes);
    if (::mincore(const_cast<char*>(begin), bytes, pages.data()) != 0)
        return 0;
    return std::size_t(
        std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; }));
}

// Whether asking the kernel to populate pages puts them in memory here; qemu-user, for one,
// takes the advice and does nothing.
bool populatingWorks()
{
#if defined(MADV_POPULATE_WRITE)
    const std::size_t bytes = 16 * pageBytes;
    void* block =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return false;
    const bool works = ::madvise(block, bytes, MADV_POPULATE_WRITE) == 0 &&
                       residentPages(static_cast<char*>(block), bytes) == 16;
    ::munmap(block, bytes);
    return works;
#else
    return false;
#endif
}

} // namespace

// A fresh buffer has no page in memory; once followed, the pages up to the window past its end
// come in while nobody touches them, and the pages beyond the window stay out.
void TestPageFaultAhead::pagesAheadOfTheEndAreFaultedIn()
{
    if (!populatingWorks())
        QSKIP("the kernel does not populate pages on request here");
    constexpr std::size_t window = std::size_t(16) << 20, filled = std::size_t(4) << 20;
    PodBuffer<char> buffer;
    buffer.reserve(std::size_t(128) << 20); // a mapping of its own, untouched
    char* data = buffer.appendSpace(filled);
    for (std::size_t i = 0; i < filled; i += pageBytes)
        data[i] = 1;
    buffer.commit(filled);
    const std::size_t beyond = filled + window + (std::size_t(8) << 20);
    QCOMPARE(residentPages(data + filled, window), std::size_t(0));

    PageFaultAhead ahead(window);
    ahead.follow(buffer.data(), buffer.size(), buffer.capacity());
    // Faulted in a piece at a time, at the helper's pace: waited for, not timed.
    const std::size_t pagesInWindow = window / pageBytes;
    QTRY_COMPARE_WITH_TIMEOUT(residentPages(data + filled, window), pagesInWindow, 30000);
    ahead.stop();
    QCOMPARE(residentPages(data + beyond, std::size_t(32) << 20), std::size_t(0));
}

void TestPageFaultAhead::fillerKeepsItsBytes()
{
    const auto byteAt = [](std::size_t i) { return char(i * 131 % 251); };
    constexpr std::size_t step = 3 << 20, total = std::size_t(200) << 20;
    PageFaultAhead ahead(std::size_t(16) << 20);
    PodBuffer<char> buffer;
    int moves = 0;
    while (buffer.size() < total) {
        if (buffer.size() + step > buffer.capacity())
            ahead.stop(); // the buffer grows and may move
        const char* before = buffer.data();
        const std::size_t at = buffer.size();
        char* out = buffer.appendSpace(step);
        moves += before && buffer.data() != before;
        for (std::size_t i = 0; i < step; i += 512)
            out[i] = byteAt(at + i); // one byte in each eighth of a page, the rest as given
        buffer.commit(step);
        ahead.follow(buffer.data(), buffer.size(), buffer.capacity());
    }
    ahead.stop();
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < buffer.size(); i += 512)
        wrong += buffer.data()[i] != byteAt(i);
    QCOMPARE(wrong, std::size_t(0));
    qInfo("the buffer moved %d times as it grew", moves);
}

QTEST_GUILESS_MAIN(TestPageFaultAhead)
#include "tst_pagefaultahead.moc"
