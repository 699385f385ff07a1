// The pages faulted in ahead of a growing buffer keep every byte the filler writes, while it
// writes, and across the moves of the buffer as it grows.

#include "base/PageFaultAhead.h"
#include "base/PodBuffer.h"

#include <QTest>

using namespace txtmerge;

class TestPageFaultAhead final : public QObject
{
    Q_OBJECT
private slots:
    void fillerKeepsItsBytes();
};

void TestPageFaultAhead::fillerKeepsItsBytes()
{
    const auto byteAt = [](std::size_t i) { return char(i * 131 % 251); };
    constexpr std::size_t step = 3 << 20, total = std::size_t(200) << 20;
    PageFaultAhead ahead(std::size_t(16) << 20);
    PodBuffer<char> buffer;
    int moves = 0;
    while (buffer.size() < total) {
        if (buffer.size() + step > buffer.capacity())
            ahead.stop();  // the buffer grows and may move
        const char* before = buffer.data();
        const std::size_t at = buffer.size();
        char* out = buffer.appendSpace(step);
        moves += before && buffer.data() != before;
        for (std::size_t i = 0; i < step; i += 512)
            out[i] = byteAt(at + i);  // one byte in each eighth of a page, the rest as given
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
