// The window's heading rules beside its settings file: none stored is the shipped rules; rules
// stored are a legado TOC-rule file the command line reads as the same rules; a damaged or
// hostile file (malformed, a FIFO, /dev/zero, a folder, huge) gives the shipped rules and says
// why, without waiting, and is kept aside rather than overwritten; a store where the settings
// have no folder fails with the reason. The cleanup rules alike: none stored is no cleanup;
// stored ones are a legado replace-rule file --cleanup-rules reads as the same rules, and a file
// with a rule that does not compile is damaged too.

#include "dialogs/StoredRules.h"
#include "rules/CleanupRules.h"
#include "rules/HeadingFinder.h"
#include "rules/HeadingRuleSet.h"
#include "rules/HeadingRulesFile.h"
#include "rules/ReplaceRuleFile.h"
#include "settings/IniHelper.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace txtmerge;

class TestStoredRules final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noFileIsTheShippedRules();
    void storedRulesAreAFileTheCommandLineReads();
    void damagedFileGivesTheShippedRulesAndIsKept_data();
    void damagedFileGivesTheShippedRulesAndIsKept();
    void storedCleanupRulesAreAFileTheCommandLineReads();
    void cleanupRulesThatDoNotCompileAreNotStored();
    void withoutAFolderNothingIsStored();
    void userConfigurationFolderIsMade();

private:
    QString file(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
};

void TestStoredRules::init()
{
    QVERIFY(m_dir.isValid());
}

void TestStoredRules::cleanup()
{
    SetProgramFolderForTests(QString());
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.path()));
}

void TestStoredRules::noFileIsTheShippedRules()
{
    StoredRules rules;
    rules.load(m_dir.path());
    QVERIFY(rules.headingRulesShipped());
    QCOMPARE(rules.problem(), QString());
    QCOMPARE(rules.headingRulesText(), QByteArray());
    QCOMPARE(HeadingRulesJson(rules.headingRules()),
             HeadingRulesJson(StoredRules::shippedHeadingRules()));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestStoredRules::storedRulesAreAFileTheCommandLineReads()
{
    StoredRules rules;
    rules.load(m_dir.path());
    std::vector<HeadingRule> changed = rules.headingRules();
    QVERIFY(changed.size() > 3);
    changed[0].enabled = false;
    changed[2].kind = HeadingKind::Volume;
    QString error;
    QVERIFY2(rules.storeHeadingRules(changed, error), qPrintable(error));
    QVERIFY(!rules.headingRulesShipped());

    // What --heading-rules takes: the same rules, the one switched off left out.
    QStringList skipped;
    const std::optional<HeadingRuleSet> set =
        ReadHeadingRulesFile(QFile::encodeName(file("HeadingRules.json")), error, skipped);
    QVERIFY2(set, qPrintable(error));
    QCOMPARE(set->rules().size(), changed.size() - 1);
    QCOMPARE(set->rules()[1].rule.kind, HeadingKind::Volume);
    QCOMPARE(FindHeadings({"第1章 开始"}, *set).rule, QString()); // the 第N章 rule is off
    QCOMPARE(readBytes(file("HeadingRules.json")), rules.headingRulesText());

    StoredRules again;
    again.load(m_dir.path());
    QCOMPARE(HeadingRulesJson(again.headingRules()), HeadingRulesJson(changed));

    // The shipped rules take the file away, so that the program's next rules apply.
    QVERIFY(again.storeHeadingRules(StoredRules::shippedHeadingRules(), error));
    QVERIFY(again.headingRulesShipped());
    QVERIFY(!QFileInfo::exists(file("HeadingRules.json")));
}

void TestStoredRules::damagedFileGivesTheShippedRulesAndIsKept_data()
{
    QTest::addColumn<bool>("cleanup"); // CleanupRules.json rather than HeadingRules.json
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem"); // the start of what is said
    QTest::newRow("malformed") << false << "malformed"
                               << "HeadingRules.json: line 1, column 12:";
    QTest::newRow("no list of rules") << false << "object"
                                      << "HeadingRules.json: line 1: not a list";
    QTest::newRow("a rule of no kind")
        << false << "kind"
        << "HeadingRules.json: rule 1 (甲): \"kind\" is volume, chapter or section";
    QTest::newRow("a FIFO") << false << "fifo"
                            << "HeadingRules.json: Not a regular file";
    QTest::newRow("a link to /dev/zero") << false << "zero"
                                         << "HeadingRules.json: Not a regular file";
    QTest::newRow("a folder") << false << "folder"
                              << "HeadingRules.json: Not a regular file";
    QTest::newRow("huge") << false << "huge"
                          << "HeadingRules.json: Larger than 4 MiB";
    QTest::newRow("a link to nothing") << false << "dangling"
                                       << "HeadingRules.json: No such file";
    QTest::newRow("cleanup malformed") << true << "malformed"
                                       << "'CleanupRules.json': line 1, column 12:";
    QTest::newRow("cleanup rule of a wrong field")
        << true << "field" << "'CleanupRules.json': rule 1 at line 1: \"isRegex\" is not true";
    QTest::newRow("cleanup rule that does not compile")
        << true << "uncompiled" << "rule 1 (乙) at line 1 of 'CleanupRules.json': the pattern:";
    QTest::newRow("cleanup FIFO") << true << "fifo" << "CleanupRules.json: Not a regular file";
    QTest::newRow("cleanup link to /dev/zero")
        << true << "zero" << "CleanupRules.json: Not a regular file";
    QTest::newRow("cleanup huge") << true << "huge" << "CleanupRules.json: Larger than 4 MiB";
    QTest::newRow("cleanup link to nothing")
        << true << "dangling" << "CleanupRules.json: No such file";
}

void TestStoredRules::damagedFileGivesTheShippedRulesAndIsKept()
{
    QFETCH(bool, cleanup);
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    const char* name = cleanup ? "CleanupRules.json" : "HeadingRules.json";
    const QByteArray path = QFile::encodeName(file(name));
    QByteArray bytes;
    if (kind == "malformed")
        bytes = "[{\"name\": }]";
    else if (kind == "field")
        bytes = "[{\"pattern\": \"x\", \"isRegex\": 1}]";
    else if (kind == "uncompiled")
        bytes = "[{\"name\": \"乙\", \"pattern\": \"(unclosed\"}]";
    else if (kind == "object")
        bytes = "{\"rule\": \"^x\"}";
    else if (kind == "kind")
        bytes = "[{\"name\": \"甲\", \"rule\": \"^x\", \"kind\": \"part\"}]";
    else if (kind == "huge")
        bytes = QByteArray(5 << 20, ' ');
    if (!bytes.isEmpty())
        writeBytes(file(name), bytes);
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (kind == "zero")
        QCOMPARE(::symlink("/dev/zero", path.constData()), 0);
    else if (kind == "folder")
        QCOMPARE(::mkdir(path.constData(), 0700), 0);
    else if (kind == "dangling")
        QCOMPARE(::symlink("gone.json", path.constData()), 0);

    QElapsedTimer timer;
    timer.start();
    StoredRules rules;
    rules.load(m_dir.path());
    QVERIFY2(timer.elapsed() < 5000, "the load waited");
    QVERIFY2(rules.problem().startsWith(problem), qPrintable(rules.problem()));
    QCOMPARE(cleanup ? rules.cleanupProblem() : rules.headingProblem(), rules.problem());
    QVERIFY(rules.headingRulesShipped());
    QCOMPARE(rules.headingRulesText(), QByteArray());
    QVERIFY(rules.cleanupRules().empty());
    QVERIFY(!rules.compiledCleanupRules());

    // Stored rules take its place; what was there is kept beside, as it was.
    QString error;
    QByteArray stored;
    if (cleanup) {
        ReplaceRule rule;
        rule.pattern = QStringLiteral("广告");
        QVERIFY2(rules.storeCleanupRules({rule}, false, error), qPrintable(error));
        stored = ReplaceRulesJson({rule});
    } else {
        std::vector<HeadingRule> changed = rules.headingRules();
        changed[0].enabled = false;
        QVERIFY2(rules.storeHeadingRules(changed, error), qPrintable(error));
        stored = HeadingRulesJson(changed);
    }
    QCOMPARE(rules.problem(), QString());
    QCOMPARE(readBytes(file(name)), stored);
    const QByteArray kept = QFile::encodeName(
        file(cleanup ? "CleanupRules.damaged.json" : "HeadingRules.damaged.json"));
    struct stat status;
    QCOMPARE(::lstat(kept.constData(), &status), 0);
    if (!bytes.isEmpty())
        QCOMPARE(readBytes(QFile::decodeName(kept)), bytes);
    if (kind == "fifo")
        QVERIFY(S_ISFIFO(status.st_mode));
    if (kind == "zero" || kind == "dangling")
        QVERIFY(S_ISLNK(status.st_mode));
}

void TestStoredRules::storedCleanupRulesAreAFileTheCommandLineReads()
{
    StoredRules rules;
    rules.load(m_dir.path());
    QVERIFY(rules.cleanupRules().empty());
    QVERIFY(!rules.compiledCleanupRules());
    QVERIFY(!rules.dropRepeatedTitle());

    ReplaceRule mark;
    mark.name = QStringLiteral("水印");
    mark.pattern = QStringLiteral("ＵＵ看書");
    mark.isRegex = false;
    ReplaceRule off;
    off.pattern = QStringLiteral("求月票$");
    off.scopeTitle = true;
    off.isEnabled = false;
    QString error;
    QVERIFY2(rules.storeCleanupRules({mark, off}, true, error), qPrintable(error));
    QCOMPARE(rules.compiledCleanupRules()->rules().size(), 1u); // the one switched on

    // What --cleanup-rules takes, and --drop-repeated-title as a key of the settings.
    const std::optional<std::vector<ReplaceRule>> read =
        ReadReplaceRules(QFile::encodeName(file("CleanupRules.json")), error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->size(), 2u);
    QCOMPARE((*read)[0].pattern, mark.pattern);
    QVERIFY(!(*read)[0].isRegex);
    QVERIFY((*read)[1].scopeTitle && !(*read)[1].isEnabled);
    QVERIFY(readBytes(file("Config.ini")).contains("DropRepeatedTitle=1"));

    StoredRules again;
    again.load(m_dir.path());
    QCOMPARE(again.problem(), QString());
    QCOMPARE(ReplaceRulesJson(again.cleanupRules()), ReplaceRulesJson({mark, off}));
    QVERIFY(again.dropRepeatedTitle());
    QCOMPARE(again.compiledCleanupRules()->rules().size(), 1u);

    // No rules take the file away; the heading rules' file was never made.
    QVERIFY(again.storeCleanupRules({}, false, error));
    QVERIFY(!QFileInfo::exists(file("CleanupRules.json")));
    QVERIFY(!QFileInfo::exists(file("HeadingRules.json")));
    QVERIFY(!again.compiledCleanupRules());
    QVERIFY(readBytes(file("Config.ini")).contains("DropRepeatedTitle=0"));
}

// A rule the merge could not compile is refused whole, naming it: neither memory nor the file
// change.
void TestStoredRules::cleanupRulesThatDoNotCompileAreNotStored()
{
    StoredRules rules;
    rules.load(m_dir.path());
    ReplaceRule good;
    good.pattern = QStringLiteral("广告\\d+");
    QString error;
    QVERIFY2(rules.storeCleanupRules({good}, false, error), qPrintable(error));
    const QByteArray before = readBytes(file("CleanupRules.json"));
    ReplaceRule bad;
    bad.name = QStringLiteral("坏");
    bad.pattern = QStringLiteral("[未闭合");
    QVERIFY(!rules.storeCleanupRules({good, bad}, true, error));
    QVERIFY2(error.contains(QStringLiteral("坏")), qPrintable(error));
    QCOMPARE(rules.cleanupRules().size(), 1u);
    QVERIFY(!rules.dropRepeatedTitle());
    QCOMPARE(readBytes(file("CleanupRules.json")), before);
}

// A copy of the program without its Data folder stores nothing; the rules still hold for the
// run.
void TestStoredRules::withoutAFolderNothingIsStored()
{
    SetProgramFolderForTests(m_dir.path());
    StoredRules rules;
    rules.load();
    QCOMPARE(rules.folder(), m_dir.filePath(QStringLiteral("Data")));
    std::vector<HeadingRule> changed = rules.headingRules();
    changed[0].enabled = false;
    QString error;
    QVERIFY(!rules.storeHeadingRules(changed, error));
    QVERIFY2(error.contains(QStringLiteral("No such file or directory")), qPrintable(error));
    QCOMPARE(rules.headingRulesText(), HeadingRulesJson(changed));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("Data"))));
}

// A program installed for the whole system keeps its rules where its settings are, in the
// user's configuration folder, made when the first rules are stored.
void TestStoredRules::userConfigurationFolderIsMade()
{
    const QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", savedHome); });
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    SetProgramFolderForTests(QStringLiteral("/usr/lib/txtmerge-test-absent"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QVERIFY(folder.startsWith(m_dir.path()));
    StoredRules rules;
    rules.load();
    QCOMPARE(rules.folder(), folder);
    std::vector<HeadingRule> changed = rules.headingRules();
    changed[0].kind = HeadingKind::Section;
    QString error;
    QVERIFY2(rules.storeHeadingRules(changed, error), qPrintable(error));
    QCOMPARE(readBytes(folder + QStringLiteral("/HeadingRules.json")), HeadingRulesJson(changed));
}

QTEST_GUILESS_MAIN(TestStoredRules)
#include "tst_storedrules.moc"
