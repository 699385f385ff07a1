// The rules dialog's cleanup page as a user works it: a rule typed in is checked as a merge
// compiles it (a pattern ICU cannot read is named and the rule dialog stays); an import of a
// broken or hostile file says why and changes nothing; what is exported imports back as the
// same rules; the preview lists each line the rules change, and a rule built to backtrack ends
// within its limit and is named there. OK stores what the page shows.

#include "dialogs/CleanupRuleDialog.h"
#include "dialogs/CleanupRulesModel.h"
#include "dialogs/RulesDialog.h"
#include "dialogs/RulesPreview.h"
#include "dialogs/StoredRules.h"
#include "encoding/EncodingList.h"
#include "rules/ReplaceRuleFile.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace txtmerge;

namespace {

// Text typed as an input method hands it over, Chinese and full-width forms alike.
void typeText(QLineEdit* edit, const QString& text)
{
    // The commit string lands at the cursor, so it adds to what the field already holds, and an
    // empty one leaves the field as it is. sendEvent delivers at once: the field has the text when
    // this function returns.
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(edit, &typed);
}

} // namespace

// Each test drives the real widgets: open() shows the dialog over m_rules and the scratch folder,
// typeRule() enters rules by clicks and input events, previewed() waits for the preview to end.
// Widgets are found by object name, so renaming one in a dialog makes findChild return null here.
// The fixture's fields outlive a single test; init() and cleanup() bring them back to an empty
// start for each test and each data row.
class TestCleanupRulesPage final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typedRuleIsCheckedAsTheMergeCompilesIt();
    void brokenImportChangesNothing_data();
    void brokenImportChangesNothing();
    void exportedRulesImportBackTheSame();
    void previewListsEachChangedLine();
    void backtrackingRuleEndsWithinItsLimit();

private:
    // The dialog over the listed files, the rules stored in the scratch folder.
    RulesDialog* open(const QStringList& files);
    // Types a rule into the rule dialog that add opens, and presses OK.
    void typeRule(RulesDialog& dialog, const QString& pattern, const QString& replacement,
                  bool regex);
    bool previewed(RulesDialog& dialog);
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // One folder path serves all tests; cleanup() empties it between them.
    QTemporaryDir m_dir;
    StoredRules m_rules;
    // Owned by the fixture and null between tests.
    RulesDialog* m_dialog = nullptr;
};

void TestCleanupRulesPage::init()
{
    QVERIFY(m_dir.isValid());
    m_rules.load(m_dir.path());
}

// Qt Test runs this after a failed check too, so a test that returns early still has its dialog
// deleted. The pointer is cleared because the next test may fail before open() sets it again.
void TestCleanupRulesPage::cleanup()
{
    delete m_dialog;
    m_dialog = nullptr;
    // This removes the folder itself along with its contents, so it has to be made again under the
    // same path for the next init().
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.path()));
}

RulesDialog* TestCleanupRulesPage::open(const QStringList& files)
{
    MergeJob job;
    for (const QString& name : files)
        job.files << MergeJob::Input{.folder = m_dir.path() + u'/', .name = name};
    // The job holds only a pointer, so the encoding must outlive each copy of the job.
    job.encoding = &EncodingForListText(QStringLiteral("UTF-8"));
    job.outputPath = path(QStringLiteral("书.epub"));
    // The job is captured by value because the dialog asks for it after this function has
    // returned. The dialog has no parent, which leaves its deletion to cleanup().
    m_dialog = new RulesDialog(m_rules, [job] { return job; });
    m_dialog->show();
    return m_dialog;
}

// A QVERIFY that fails in here returns from this helper only, and the calling test runs on with
// the failure recorded. Whether the rule was taken is for the caller to check: the rule dialog
// goes away if it was and stays open if it was refused.
void TestCleanupRulesPage::typeRule(RulesDialog& dialog, const QString& pattern,
                                    const QString& replacement, bool regex)
{
    dialog.findChild<QPushButton*>(QStringLiteral("btnCleanupAdd"))->click();
    CleanupRuleDialog* rule = dialog.cleanupRuleDialog();
    QVERIFY(rule);
    typeText(rule->findChild<QLineEdit*>(QStringLiteral("edtRulePattern")), pattern);
    typeText(rule->findChild<QLineEdit*>(QStringLiteral("edtRuleReplacement")), replacement);
    // Set for both values, so that no test depends on the box's initial state.
    rule->findChild<QCheckBox*>(QStringLiteral("chkRuleRegex"))->setChecked(regex);
    rule->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

// False means that the preview was still running after 20 seconds. qWaitFor keeps the event loop
// turning meanwhile.
bool TestCleanupRulesPage::previewed(RulesDialog& dialog)
{
    dialog.showPreview();
    return QTest::qWaitFor([&] { return !dialog.preview()->running(); }, 20000);
}

void TestCleanupRulesPage::typedRuleIsCheckedAsTheMergeCompilesIt()
{
    RulesDialog& dialog = *open({});
    typeRule(dialog, QStringLiteral("广告(\\d+"), QString(), true);
    CleanupRuleDialog* rule = dialog.cleanupRuleDialog();
    // The pointer is tested first because it is null once a rule has been taken.
    QVERIFY2(rule && rule->isVisible(), "a pattern that does not compile was taken");
    const QLabel* problem = rule->findChild<QLabel*>(QStringLiteral("lblRuleProblem"));
    QVERIFY(problem->isVisible());
    QVERIFY2(problem->text().startsWith(QStringLiteral("the pattern:")),
             qPrintable(problem->text()));
    QCOMPARE(dialog.cleanupRules()->rowCount(), 0);

    // Mended, it is taken as typed; the rule dialog's other fields keep legado's defaults.
    auto* pattern = rule->findChild<QLineEdit*>(QStringLiteral("edtRulePattern"));
    // setText replaces the refused pattern; typeText would insert into it.
    pattern->setText(QStringLiteral("广告\\d+"));
    rule->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // Retried with events running, as the dialog may go only after the click has returned.
    QTRY_VERIFY(!dialog.cleanupRuleDialog());
    QCOMPARE(dialog.cleanupRules()->rowCount(), 1);
    const ReplaceRule& taken = dialog.cleanupRules()->rules().front();
    QCOMPARE(taken.pattern, QStringLiteral("广告\\d+"));
    QVERIFY(taken.isRegex && taken.isEnabled && taken.scopeContent && !taken.scopeTitle);

    // A pattern of spaces only could only harm: refused too.
    typeRule(dialog, QStringLiteral("   "), QString(), false);
    QVERIFY(dialog.cleanupRuleDialog() && dialog.cleanupRuleDialog()->isVisible());
    // Closing by reject must leave the one earlier rule as the only row.
    dialog.cleanupRuleDialog()->reject();
    QTRY_VERIFY(!dialog.cleanupRuleDialog());
    QCOMPARE(dialog.cleanupRules()->rowCount(), 1);

    // OK stores the page's rules for the next merge.
    dialog.accept();
    QCOMPARE(dialog.storeError(), QString());
    QCOMPARE(m_rules.cleanupRules().size(), 1u);
    // Null when there is nothing to compile, so this also shows that the stored rule is in force
    // without a reload.
    QVERIFY(m_rules.compiledCleanupRules());
    QVERIFY(QFileInfo::exists(path(QStringLiteral("CleanupRules.json"))));
}

// The kind picks what is put at the import path.
void TestCleanupRulesPage::brokenImportChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told"); // part of what the page says
    QTest::newRow("a FIFO") << "fifo"
                            << "Not a regular file";
    QTest::newRow("a link to /dev/zero") << "zero"
                                         << "Not a regular file";
    QTest::newRow("huge") << "huge"
                          << "Larger than 4 MiB";
    // The first line of that file is well formed, so the position must be counted past the line
    // break.
    QTest::newRow("malformed JSON") << "malformed"
                                    << "line 2, column";
    QTest::newRow("a rule that does not compile") << "uncompiled"
                                                  << "rule 2 (坏)";
    // No branch of the test makes a file for this kind, so the path stays empty.
    QTest::newRow("not found") << "absent"
                               << "No such file";
}

void TestCleanupRulesPage::brokenImportChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, told);
    RulesDialog& dialog = *open({});
    // One rule is listed beforehand, so that an import which cleared or replaced the list would
    // show.
    typeRule(dialog, QStringLiteral("本章未完"), QString(), false);
    QTRY_VERIFY(!dialog.cleanupRuleDialog());
    const QByteArray before = ReplaceRulesJson(dialog.cleanupRules()->rules());

    // The kind is part of the file name, so that the note can be checked for naming this very
    // file.
    const QString name = kind + QStringLiteral("-shared.json");
    const QString file = path(name);
    const QByteArray native = QFile::encodeName(file);
    // The huge file is 5 MiB of spaces in brackets, a valid empty list that only its size rules
    // out. The uncompiled one is valid JSON whose first rule is good and whose second has an
    // unclosed group: one bad rule must refuse the whole file.
    if (kind == "fifo")
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    else if (kind == "zero")
        QCOMPARE(::symlink("/dev/zero", native.constData()), 0);
    else if (kind == "huge")
        writeBytes(file, "[" + QByteArray(5 << 20, ' ') + "]");
    else if (kind == "malformed")
        writeBytes(file, "[{\"pattern\": \"a\"},\n {\"pattern\" \"b\"}]");
    else if (kind == "uncompiled")
        writeBytes(file, "[{\"pattern\": \"a\"},\n {\"name\": \"坏\", \"pattern\": \"(b\"}]");

    QElapsedTimer timer;
    timer.start();
    QVERIFY(!dialog.importCleanupRules(native));
    QVERIFY2(timer.elapsed() < 5000, "the import waited");
    QVERIFY2(dialog.cleanupNote().contains(told), qPrintable(dialog.cleanupNote()));
    QVERIFY2(dialog.cleanupNote().contains(name), qPrintable(dialog.cleanupNote()));
    QCOMPARE(ReplaceRulesJson(dialog.cleanupRules()->rules()), before);
}

void TestCleanupRulesPage::exportedRulesImportBackTheSame()
{
    RulesDialog& dialog = *open({});
    typeRule(dialog, QStringLiteral("ｗｗw.ｕukanshu.ｃom"), QString(), false);
    QTRY_VERIFY(!dialog.cleanupRuleDialog());
    typeRule(dialog, QStringLiteral("（加更）$"), QStringLiteral("!"), true);
    QTRY_VERIFY(!dialog.cleanupRuleDialog());
    // Row 1 is the second rule. Switching it off sends a value other than the default through the
    // export.
    dialog.cleanupRules()->setData(dialog.cleanupRules()->index(1, CleanupRulesModel::NameColumn),
                                   Qt::Unchecked, Qt::CheckStateRole);
    // A copy, taken before the import adds to the model's own list.
    const std::vector<ReplaceRule> typed = dialog.cleanupRules()->rules();
    const QByteArray out = QFile::encodeName(path(QStringLiteral("out.json")));
    QVERIFY2(dialog.exportCleanupRules(out), qPrintable(dialog.cleanupNote()));
    QCOMPARE(readBytes(QFile::decodeName(out)), ReplaceRulesJson(typed));

    // Imported, they come after those listed, each as it was exported.
    QVERIFY2(dialog.importCleanupRules(out), qPrintable(dialog.cleanupNote()));
    QCOMPARE(dialog.cleanupRules()->rowCount(), 4);
    for (std::size_t i = 0; i < typed.size(); ++i) {
        // With two rules typed, the imported ones are at indexes 2 and 3.
        ReplaceRule back = dialog.cleanupRules()->rules()[i + typed.size()];
        // These fields tell where a rule was read from, which the typed rules lack; everything
        // else must be equal.
        back.file.clear();
        back.number = back.line = 0;
        QVERIFY2(back == typed[i], qPrintable(typed[i].pattern));
    }

    // An export where nothing can be written says why.
    QVERIFY(!dialog.exportCleanupRules(QFile::encodeName(path(QStringLiteral("no/such.json")))));
    QVERIFY2(dialog.cleanupNote().contains(QStringLiteral("such.json")),
             qPrintable(dialog.cleanupNote()));
}

void TestCleanupRulesPage::previewListsEachChangedLine()
{
    writeBytes(path(QStringLiteral("a.txt")),
               "第1章 开始\n第1章 开始\n他走了。ＵＵ看書 ｗｗw.ｕukanshu.ｃom\n"
               "本章未完，请点击下一页继续阅读\n第2章 结束\n完。\n");
    RulesDialog& dialog = *open({QStringLiteral("a.txt")});
    typeRule(dialog, QStringLiteral("ＵＵ看書 ｗｗw.ｕukanshu.ｃom"), QString(), false);
    QTRY_VERIFY(!dialog.cleanupRuleDialog());
    typeRule(dialog, QStringLiteral("^本章未完.*$"), QString(), true);
    QTRY_VERIFY(!dialog.cleanupRuleDialog());
    dialog.findChild<QCheckBox*>(QStringLiteral("chkDropRepeatedTitle"))->setChecked(true);
    QVERIFY(previewed(dialog));

    // The brackets make an empty text visible. The two texts go into one arg call, so that a "%4"
    // within the first would not be taken for a placeholder.
    QStringList changes;
    for (const PreviewChange& change : dialog.preview()->result().changes)
        changes << QStringLiteral("%1 %2 [%3] -> [%4]")
                       .arg(change.file)
                       .arg(change.line)
                       .arg(change.before, change.after);
    // Only a lower bound, one for each typed rule; the dropped title is checked through the
    // headings below.
    QVERIFY2(changes.size() >= 2, qPrintable(changes.join(u'\n')));
    QVERIFY2(changes.contains(
                 QStringLiteral("a.txt 3 [他走了。ＵＵ看書 ｗｗw.ｕukanshu.ｃom] -> [他走了。]")),
             qPrintable(changes.join(u'\n')));
    QVERIFY2(changes.contains(QStringLiteral("a.txt 4 [本章未完，请点击下一页继续阅读] -> []")),
             qPrintable(changes.join(u'\n')));
    // The page shows them, a row each.
    const auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("tblPreviewChanges"));
    QVERIFY(table->isVisible());
    QCOMPARE(table->rowCount(), int(dialog.preview()->result().changes.size()));
    // Three lines look like headings; with the repeated 第1章 dropped, two are left.
    QCOMPARE(dialog.preview()->result().headings.size(), 2u);
}

void TestCleanupRulesPage::backtrackingRuleEndsWithinItsLimit()
{
    // The "!" keeps ^(a+)+$ from matching, but only after the ways to split the run of 40 letters
    // have been tried: 2^39 of them, about 550 billion.
    writeBytes(path(QStringLiteral("b.txt")), "第1章 开始\n" + QByteArray(40, 'a') + "!\n完。\n");
    const QString file = path(QStringLiteral("slow.json"));
    // No "isRegex" is given, so the rule relies on the default, which is a regular expression.
    writeBytes(file, R"([{"name": "回溯", "pattern": "^(a+)+$"}])");
    RulesDialog& dialog = *open({QStringLiteral("b.txt")});
    // It compiles: the import takes it; the merge runs it under its limits.
    QVERIFY2(dialog.importCleanupRules(QFile::encodeName(file)), qPrintable(dialog.cleanupNote()));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(previewed(dialog));
    QVERIFY2(timer.elapsed() < 20000, "the preview hung");
    const PreviewResult& result = dialog.preview()->result();
    // A rule that passes its limit is not an error of the run: the preview completes and lists the
    // rule under exceeded.
    QCOMPARE(result.error, QString());
    QVERIFY2(!result.exceeded.isEmpty() && result.exceeded.first().contains(QStringLiteral("回溯")),
             qPrintable(result.exceeded.join(u'\n')));
    // The stopped rule must leave the line as it was.
    QVERIFY(result.changes.empty());
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestCleanupRulesPage)
#include "tst_cleanuprulespage.moc"
