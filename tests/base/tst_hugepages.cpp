// The page size the large buffers ask for: the machine's setting read from its files, the choice
// the first-touch probe's timings lead to, the watch that takes huge pages back when faulting
// them in costs too much, and the advice a mapped buffer really carries.

#include "base/HugePagePolicy.h"
#include "base/HugePageProbe.h"
#include "base/PodBuffer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sstream>
#include <string>

using namespace txtmerge;

using Enabled = HugePageSettings::Enabled;
using Defrag = HugePageSettings::Defrag;

// QTest keeps column values by their meta type, so these three must be declared before addColumn
// and QFETCH can use them.
Q_DECLARE_METATYPE(Enabled)
Q_DECLARE_METATYPE(Defrag)
Q_DECLARE_METATYPE(PageAdvice)

class TestHugePages final : public QObject
{
    Q_OBJECT
private slots:
    // Each slot with a _data twin runs once per row that the twin adds; the two are matched by
    // name, so they must be renamed together.
    void settingsAreReadFromTheFolder_data();
    void settingsAreReadFromTheFolder();
    void theCheaperPageSizeIsChosen_data();
    void theCheaperPageSizeIsChosen();
    void theVariableAsksForAnAdvice_data();
    void theVariableAsksForAnAdvice();
    void hugePagesLoseWhenTheyCostTooMuch_data();
    void hugePagesLoseWhenTheyCostTooMuch();
    void theProbeMeasuresBothSizes();
    void aMappedBufferCarriesTheAdvice();
};

namespace {

// A file the fixture leaves out.
const char* const missing = "\x01missing";

// Writes one settings file into the temporary folder. The QFile closes on return, so the text is
// on disk before readHugePageSettings looks for it.
void writeFixture(const QString& folder, const char* name, const char* text)
{
    // The comparison is by content, since the marker arrives through a QByteArray copy and its
    // pointer differs. An empty text does not match, so it still makes an empty file, which is a
    // case of its own.
    if (QByteArray(text) == missing)
        return;
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The kernel's flags for the mapping that holds address, from /proc/self/smaps; empty where
// there is no such file.
std::string vmFlagsOf(const void* address)
{
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::string line;
    bool inside = false;
    // Walks the mappings in file order. A header line sets inside, which then holds for the field
    // lines under it until the next header. The returned text keeps the blank after "VmFlags:" and
    // gets one at the end, so a flag can be searched for as " hg " even when it is first or last.
    while (std::getline(smaps, line)) {
        std::uintptr_t begin = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        // A header looks like "7f0000000000-7f0006300000 rw-p 00000000 00:00 0": two hex numbers
        // joined by a dash, with the first colon after the first blank. A field line such as
        // "AnonHugePages: 0 kB" starts with a hex digit too, but has no dash after it and has its
        // colon before the blank.
        if (range >> std::hex >> begin >> dash >> end && dash == '-' &&
            line.find(':') > line.find(' '))
            inside = begin <= at && at < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.substr(8) + ' ';
    }
    // Reached when the file cannot be opened, when no mapping holds the address, or when its block
    // has no flags line.
    return {};
}

} // namespace

// Each row gives the three file texts and what must be read from them. Text that cannot be
// understood must give Unknown or a size of 0, not a guess.
void TestHugePages::settingsAreReadFromTheFolder_data()
{
    QTest::addColumn<QByteArray>("enabledText");
    QTest::addColumn<QByteArray>("defragText");
    QTest::addColumn<QByteArray>("sizeText");
    QTest::addColumn<Enabled>("enabled");
    QTest::addColumn<Defrag>("defrag");
    QTest::addColumn<qulonglong>("hugePageBytes");

    const QByteArray defrags = "always defer defer+madvise madvise never";
    // Puts brackets around one word, as the kernel marks the setting in force. The blanks around
    // the word matter: " defer " matches the lone word and leaves "defer+madvise" alone. The first
    // and last words have a blank on one side only, so they take the second replacement.
    auto marked = [&](const char* word) {
        QByteArray text = defrags;
        text.replace(" " + QByteArray(word) + " ", " [" + QByteArray(word) + "] ");
        if (text == defrags) // at either end
            text = QByteArray(defrags).replace(word, "[" + QByteArray(word) + "]");
        return text + "\n";
    };
    QTest::newRow("madvise") << QByteArray("always [madvise] never\n") << marked("madvise")
                             << QByteArray("2097152\n") << Enabled::Madvise << Defrag::Madvise
                             << qulonglong(2097152);
    QTest::newRow("always, defer")
        << QByteArray("[always] madvise never\n") << marked("defer") << QByteArray("2097152\n")
        << Enabled::Always << Defrag::Defer << qulonglong(2097152);
    QTest::newRow("never, defrag always")
        << QByteArray("always madvise [never]\n") << marked("always") << QByteArray("536870912\n")
        << Enabled::Never << Defrag::Always << qulonglong(536870912);
    // chopped(1) takes off the newline that marked() adds, so all three texts end without one.
    QTest::newRow("defer+madvise, no newline")
        << QByteArray("always [madvise] never") << marked("defer+madvise").chopped(1)
        << QByteArray("2097152") << Enabled::Madvise << Defrag::DeferMadvise << qulonglong(2097152);
    QTest::newRow("defrag never") << QByteArray("always [madvise] never\n") << marked("never")
                                  << QByteArray("2097152\n") << Enabled::Madvise << Defrag::Never
                                  << qulonglong(2097152);
    // Here defrag has only two words and there is no size file: the two settings must still be
    // read, with the size left at 0.
    QTest::newRow("older kernel, no madvise")
        << QByteArray("[always] never\n") << QByteArray("[always] never\n") << QByteArray(missing)
        << Enabled::Always << Defrag::Always << qulonglong(0);
    QTest::newRow("files missing")
        << QByteArray(missing) << QByteArray(missing) << QByteArray(missing) << Enabled::Unknown
        << Defrag::Unknown << qulonglong(0);
    // Files that exist but hold nothing must read the same as files that are missing.
    QTest::newRow("empty files") << QByteArray() << QByteArray() << QByteArray() << Enabled::Unknown
                                 << Defrag::Unknown << qulonglong(0);
    QTest::newRow("nothing marked")
        << QByteArray("always madvise never\n") << defrags << QByteArray("huge\n")
        << Enabled::Unknown << Defrag::Unknown << qulonglong(0);
    // Two marked words contradict each other, so neither is taken, and two numbers in the size
    // file give no size.
    QTest::newRow("two marked") << QByteArray("[always] [madvise] never\n")
                                << QByteArray("[always] defer [never]\n")
                                << QByteArray("2097152 4096\n") << Enabled::Unknown
                                << Defrag::Unknown << qulonglong(0);
    // The blank inside "[madvise ]" makes it a different word, and "-1" must be refused, not
    // wrapped round to a huge unsigned size.
    QTest::newRow("unknown words")
        << QByteArray("always [sometimes] never\n") << QByteArray("[madvise ]\n")
        << QByteArray("-1\n") << Enabled::Unknown << Defrag::Unknown << qulonglong(0);
    // A bracket missing on either side marks nothing, and a written size of 0 is the same as an
    // unknown one.
    QTest::newRow("unclosed") << QByteArray("always [madvise never\n")
                              << QByteArray("madvise] never\n") << QByteArray("0\n")
                              << Enabled::Unknown << Defrag::Unknown << qulonglong(0);
}

void TestHugePages::settingsAreReadFromTheFolder()
{
    QFETCH(QByteArray, enabledText);
    QFETCH(QByteArray, defragText);
    QFETCH(QByteArray, sizeText);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    writeFixture(folder.path(), "enabled", enabledText.constData());
    writeFixture(folder.path(), "defrag", defragText.constData());
    writeFixture(folder.path(), "hpage_pmd_size", sizeText.constData());

    const HugePageSettings settings = readHugePageSettings(folder.path().toStdString());

    // QTEST compares with the column of the current row and needs exactly the column's type, which
    // is why the size is cast to qulonglong below.
    QTEST(settings.enabled, "enabled");
    QTEST(settings.defrag, "defrag");
    QTEST(qulonglong(settings.hugePageBytes), "hugePageBytes");
}

void TestHugePages::theCheaperPageSizeIsChosen_data()
{
    QTest::addColumn<Enabled>("enabled");
    QTest::addColumn<Defrag>("defrag");
    QTest::addColumn<qulonglong>("hugePageBytes");
    QTest::addColumn<double>("huge");
    QTest::addColumn<double>("small");
    QTest::addColumn<bool>("probed");
    QTest::addColumn<PageAdvice>("advice");

    const qulonglong twoMiB = 2 << 20;
    // Huge pages are advised wherever they win, also under always, where unadvised ones would not
    // wait for compaction as the probe's did; small ones are advised only under always.
    QTest::newRow("madvise, huge far cheaper") << Enabled::Madvise << Defrag::Madvise << twoMiB
                                               << 0.12 << 0.30 << true << PageAdvice::Huge;
    // Small pages win here, but under madvise unadvised memory gets no huge pages anyway, so there
    // is nothing to ask for. The same costs under always need the Small advice.
    QTest::newRow("madvise, small cheaper") << Enabled::Madvise << Defrag::Madvise << twoMiB << 0.60
                                            << 0.30 << true << PageAdvice::LeaveAsIs;
    QTest::newRow("always, huge far cheaper") << Enabled::Always << Defrag::Madvise << twoMiB
                                              << 0.12 << 0.30 << true << PageAdvice::Huge;
    QTest::newRow("always, small cheaper")
        << Enabled::Always << Defrag::Always << twoMiB << 0.60 << 0.30 << true << PageAdvice::Small;
    // A huge page that may wait for compaction must win clearly; one that cannot wins a tie.
    QTest::newRow("madvise, huge a little cheaper, may stall")
        << Enabled::Madvise << Defrag::Madvise << twoMiB << 0.28 << 0.30 << true
        << PageAdvice::LeaveAsIs;
    // defer+madvise counts as able to stall because advised memory still waits for compaction
    // under it. 0.28 against 0.30 is only about 7% cheaper and not a clear win, while 0.12 in the
    // rows above is.
    QTest::newRow("always, huge a little cheaper, may stall")
        << Enabled::Always << Defrag::DeferMadvise << twoMiB << 0.28 << 0.30 << true
        << PageAdvice::Small;
    QTest::newRow("madvise, huge a little cheaper, defrag never")
        << Enabled::Madvise << Defrag::Never << twoMiB << 0.28 << 0.30 << true << PageAdvice::Huge;
    QTest::newRow("madvise, a tie, defrag defer")
        << Enabled::Madvise << Defrag::Defer << twoMiB << 0.30 << 0.30 << true << PageAdvice::Huge;
    // Without a possible stall no margin is asked for, yet huge pages must not cost more: 0.30
    // against 0.30 wins, 0.31 does not.
    QTest::newRow("madvise, huge a little dearer, defrag defer")
        << Enabled::Madvise << Defrag::Defer << twoMiB << 0.31 << 0.30 << true
        << PageAdvice::LeaveAsIs;
    QTest::newRow("unknown defrag counts as may stall")
        << Enabled::Madvise << Defrag::Unknown << twoMiB << 0.28 << 0.30 << true
        << PageAdvice::LeaveAsIs;
    // Where the probe cannot tell, or advice cannot bring huge pages, nothing is advised.
    QTest::newRow("probe could not tell") << Enabled::Madvise << Defrag::Madvise << twoMiB << 0.0
                                          << 0.0 << true << PageAdvice::LeaveAsIs;
    // A huge cost of 0.0 means no measurement. Taken as a number it would look cheaper than 0.30
    // and wrongly win.
    QTest::newRow("probe saw only small") << Enabled::Always << Defrag::Always << twoMiB << 0.0
                                          << 0.30 << true << PageAdvice::LeaveAsIs;
    // A size of 0 does not stop the probe, unlike a setting of never or unknown.
    QTest::newRow("size unknown, probed at the usual")
        << Enabled::Madvise << Defrag::Madvise << qulonglong(0) << 0.12 << 0.30 << true
        << PageAdvice::Huge;
    // The costs would favour huge pages clearly, so LeaveAsIs here can only come from the setting,
    // before any probe.
    QTest::newRow("never") << Enabled::Never << Defrag::Madvise << twoMiB << 0.12 << 0.30 << false
                           << PageAdvice::LeaveAsIs;
    QTest::newRow("unknown") << Enabled::Unknown << Defrag::Unknown << twoMiB << 0.12 << 0.30
                             << false << PageAdvice::LeaveAsIs;
    // Under always these costs would give Small if they were looked at; LeaveAsIs and no probe
    // show that a page this large is ruled out by its size.
    QTest::newRow("huge pages of 512 MiB")
        << Enabled::Always << Defrag::Madvise << qulonglong(512 << 20) << 0.60 << 0.30 << false
        << PageAdvice::LeaveAsIs;
}

void TestHugePages::theCheaperPageSizeIsChosen()
{
    QFETCH(Enabled, enabled);
    QFETCH(Defrag, defrag);
    QFETCH(qulonglong, hugePageBytes);
    QFETCH(double, huge);
    QFETCH(double, small);
    HugePageSettings settings;
    settings.enabled = enabled;
    settings.defrag = defrag;
    settings.hugePageBytes = std::size_t(hugePageBytes);
    // Counts the calls, as a probe that ran without need would not show in the advice alone.
    int probes = 0;

    const PageAdvice advice = choosePageAdvice(settings, [&] {
        ++probes;
        return FirstTouchCost{huge, small};
    });

    QTEST(advice, "advice");
    QFETCH(bool, probed);
    QCOMPARE(probes, probed ? 1 : 0);
}

// The set column keeps an unset variable, passed as a null pointer, apart from one that holds
// text.
void TestHugePages::theVariableAsksForAnAdvice_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("set");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<PageAdvice>("advice");
    QTest::newRow("huge") << QByteArray("huge") << true << true << PageAdvice::Huge;
    QTest::newRow("small") << QByteArray("small") << true << true << PageAdvice::Small;
    QTest::newRow("auto") << QByteArray("auto") << true << false << PageAdvice::LeaveAsIs;
    // Both the capital and the trailing blank differ from "huge"; the word must match exactly.
    QTest::newRow("other text") << QByteArray("Huge ") << true << false << PageAdvice::LeaveAsIs;
    QTest::newRow("unset") << QByteArray() << false << false << PageAdvice::LeaveAsIs;
}

void TestHugePages::theVariableAsksForAnAdvice()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, set);
    // nullptr is what getenv gives for an unset variable. The returned optional is empty when the
    // text asks for nothing, and the advice column is then not compared.
    const std::optional<PageAdvice> asked = pageAdviceAsked(set ? text.constData() : nullptr);
    QTEST(asked.has_value(), "asks");
    if (asked)
        QTEST(*asked, "advice");
}

void TestHugePages::hugePagesLoseWhenTheyCostTooMuch_data()
{
    // Pieces of 2 MiB faulted in, each at a price in ns a byte, against small pages at 0.4 (or
    // at no known price); lostAt: the piece after which huge pages have lost, -1 for never.
    QTest::addColumn<double>("small");
    QTest::addColumn<QList<double>>("pieces");
    QTest::addColumn<int>("lostAt");
    // Makes a list of count equal prices; lists are joined with + to change the price midway.
    const auto times = [](int count, double price) { return QList<double>(count, price); };
    QTest::newRow("cheap, as the probe found") << 0.4 << times(24, 0.13) << -1;
    // Eight pieces make one stretch of 16 MiB, so the loss shows at index 7, when the stretch is
    // whole, and not at the first dear piece.
    QTest::newRow("dear from the start") << 0.4 << times(8, 2.3) << 7;
    // Stretches are judged one after another, not as a sliding window. A mean over the last eight
    // would pass 0.8 at index 18, with (5 × 0.13 + 3 × 2.2) / 8 = 0.91; the row expects the loss
    // only at 23, where the third stretch ends.
    QTest::newRow("cheap, then dear once recent memory is used up")
        << 0.4 << times(16, 0.13) + times(8, 2.2) << 23;
    // The mean is (7 × 0.13 + 3.0) / 8 = 0.49, under the 0.8 that is twice the small-page price,
    // so a single hiccup does not cost the huge pages.
    QTest::newRow("one slow piece among cheap ones") << 0.4 << times(7, 0.13) + times(1, 3.0) << -1;
    QTest::newRow("a stretch just under twice the price") << 0.4 << times(8, 0.79) << -1;
    QTest::newRow("a stretch just over twice the price") << 0.4 << times(8, 0.81) << 7;
    // Seven pieces are 14 MiB, short of a stretch, so even a price far over the bound decides
    // nothing yet.
    QTest::newRow("dear, but the stretch is not whole") << 0.4 << times(7, 2.3) << -1;
    // With 0.0 there is nothing to compare with. Twice zero must not serve as the bound, or any
    // price would lose.
    QTest::newRow("no price known for small pages") << 0.0 << times(16, 5.0) << -1;
}

void TestHugePages::hugePagesLoseWhenTheyCostTooMuch()
{
    QFETCH(double, small);
    QFETCH(QList<double>, pieces);
    QFETCH(int, lostAt);
    HugePageWatch watch(small);
    const std::size_t piece = std::size_t(2) << 20;
    for (int i = 0; i < pieces.size(); ++i) {
        // The watch takes the total time, so the price per byte is multiplied by the piece: 2.3 ns
        // × 2097152 bytes is about 4.8 ms. Its answer must be false before lostAt and true from
        // there on; the piece's index is the failure message.
        const bool lost = watch.faulted(piece, pieces[i] * double(piece));
        QVERIFY2(lost == (lostAt >= 0 && i >= lostAt), qPrintable(QString::number(i)));
    }
}

// Not a timing: that the probe sees both page sizes where the kernel takes the advice.
void TestHugePages::theProbeMeasuresBothSizes()
{
    const HugePageSettings kernel = readHugePageSettings("/sys/kernel/mm/transparent_hugepage");
    if (kernel.enabled == Enabled::Unknown)
        QSKIP("this kernel has no transparent huge pages");
    // A kernel that does not tell its huge page size is probed at 2 MiB.
    const FirstTouchCost cost =
        measureFirstTouch(kernel.hugePageBytes ? kernel.hugePageBytes : std::size_t(2) << 20);
    // A cost of 0 stands for a size the probe could not measure, so both must be above it; which
    // one is cheaper depends on the machine and is not checked.
    QVERIFY2(cost.huge > 0 && cost.small > 0,
             qPrintable(QStringLiteral("huge %1, small %2").arg(cost.huge).arg(cost.small)));
}

// CTest runs this with TXTMERGE_HUGE_PAGES=small; run by hand, the process's own choice holds.
void TestHugePages::aMappedBufferCarriesTheAdvice()
{
    // Without the variable any advice is accepted here, and the flags below are held against
    // whatever was chosen.
    const PageAdvice advice = processPageAdvice();
    if (qEnvironmentVariable("TXTMERGE_HUGE_PAGES") == QLatin1String("small"))
        QCOMPARE(advice, PageAdvice::Small);
    PodBuffer<char> buffer;
    buffer.resize(std::size_t(8) << 20);
    buffer[0] = 1;
    const std::string flags = vmFlagsOf(buffer.data());
    if (flags.empty())
        QSKIP("the kernel shows no mapping flags here");
    // qemu-user keeps page advice to itself: the host's kernel never sees it.
    if (!qEnvironmentVariableIsEmpty("TXTMERGE_TEST_EMULATOR"))
        QSKIP("under qemu-user the advice does not reach the kernel");
    // "hg" is the kernel's flag for memory advised to use huge pages and "nh" for memory advised
    // against them. Each comparison works both ways, so with LeaveAsIs neither flag may be there.
    QCOMPARE(flags.find(" hg ") != std::string::npos, advice == PageAdvice::Huge);
    QCOMPARE(flags.find(" nh ") != std::string::npos, advice == PageAdvice::Small);

    // Growing moves the mapping; the advice goes with it.
    buffer.resize(std::size_t(64) << 20);
    // data() is asked for again because the old address may no longer belong to the buffer after
    // growing.
    const std::string grown = vmFlagsOf(buffer.data());
    QCOMPARE(grown.find(" hg ") != std::string::npos, advice == PageAdvice::Huge);
    QCOMPARE(grown.find(" nh ") != std::string::npos, advice == PageAdvice::Small);
}

QTEST_GUILESS_MAIN(TestHugePages)
#include "tst_hugepages.moc"
