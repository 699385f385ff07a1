// The yield timer keeps the yield it was given, even one written in place as a lambda.

#include "base/YieldTimer.h"

#include <QTest>

using namespace txtmerge;

class TestYieldTimer final : public QObject
{
    Q_OBJECT
private slots:
    void yieldsThroughALambdaGivenInPlace();
};

void TestYieldTimer::yieldsThroughALambdaGivenInPlace()
{
    int calls = 0;
    YieldTimer timer([&calls] { ++calls; }, 1);  // the lambda object is gone after this line
    QTest::qSleep(25);
    timer.tick();
    QCOMPARE(calls, 1);
    QVERIFY(timer.yieldFunction());
    YieldTimer idle({});
    idle.check();  // no yield: nothing to call
}

QTEST_GUILESS_MAIN(TestYieldTimer)
#include "tst_yieldtimer.moc"
