// The yield timer keeps the yield it was given, even one written in place as a lambda, and reads
// the clock only once every stride ticks.

#include "base/YieldTimer.h"

#include <QTest>

using namespace txtmerge;

class TestYieldTimer final : public QObject
{
    Q_OBJECT
private slots:
    void yieldsThroughALambdaGivenInPlace();
    void readsTheClockEveryStrideTicks();
    void waitsForItsThreshold();
};

void TestYieldTimer::yieldsThroughALambdaGivenInPlace()
{
    int calls = 0;
    // The lambda object is gone after this line; a threshold of zero has always passed.
    YieldTimer timer([&calls] { ++calls; }, 1, std::chrono::steady_clock::duration::zero());
    timer.tick();
    QCOMPARE(calls, 1);
    QVERIFY(timer.yieldFunction());
    YieldTimer idle({});
    QVERIFY(!idle.yieldFunction());
    idle.check();  // no yield: nothing to call, nothing to crash on
}

void TestYieldTimer::readsTheClockEveryStrideTicks()
{
    int calls = 0;
    YieldTimer timer([&calls] { ++calls; }, 3, std::chrono::steady_clock::duration::zero());
    timer.tick();
    timer.tick();
    QCOMPARE(calls, 0);
    timer.tick();
    QCOMPARE(calls, 1);
    timer.check();  // a check reads the clock whatever the ticks
    QCOMPARE(calls, 2);
}

void TestYieldTimer::waitsForItsThreshold()
{
    int calls = 0;
    YieldTimer timer([&calls] { ++calls; }, 1, std::chrono::hours(1));
    for (int i = 0; i < 1000; ++i)
        timer.tick();
    QCOMPARE(calls, 0);
}

QTEST_GUILESS_MAIN(TestYieldTimer)
#include "tst_yieldtimer.moc"
