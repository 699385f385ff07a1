/*
 * Checks reading and writing of single INI values against real files in a temporary folder that is
 * new for each test and each data row. The usual path is to put exact bytes into iniPath(), make
 * the calls, then compare the results, the bytes left on disk and IniFilePath, the global that
 * holds the path the last call used. The program folder and the current folder are process-wide as
 * well, and cleanup() sets them back, so tests may change them freely. Failures are made with real
 * means: a pipe, a directory, file modes, resource limits. Three tests start INI_WRITER as a
 * second process to compete for the lock file beside the settings.
 */
#include "settings/IniHelper.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace txtmerge;

namespace {

const QString Main = QStringLiteral("Main");

// The text as UTF-16 little-endian bytes, unit by unit, lone surrogates included.
QByteArray utf16LE(const QString& text, bool mark = true)
{
    // FF FE is U+FEFF with its low byte first. Callers pass false to get the same text without a
    // mark.
    QByteArray bytes = mark ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (const QChar c : text) {
        // The low byte goes first: 文 is U+6587 and becomes 87 65.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Names what is in a folder, hidden entries included, so that a temporary or lock file left behind
// shows up in a comparison. QDir::System is needed for the named pipe in errorsGiveFixedResults(),
// which a plain listing would leave out.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

} // namespace

class TestIniHelper final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void absentFileSectionOrKeyGivesDefaults();

    void write_data();
    void write();
    void firstWriteCreatesUtf8FileWithoutMark();
    void writersStoreNumbersInDecimal();
    void utf16LEFileStaysUtf16LE();
    void valuesReadBackUnchanged_data();
    void valuesReadBackUnchanged();
    void unstorableWritesAreRefused_data();
    void unstorableWritesAreRefused();
    void eachCallSeesTheFileOnDisk();
    void writeKeepsFilePermissions();

    void errorsGiveFixedResults_data();
    void errorsGiveFixedResults();
    void fileTooLargeForMemoryGivesFixedResults();
    void failedWriteLeavesFileWhole();
    void twoProcessesWritingAtOnceKeepAllKeys();
    void lockOfAKilledProcessIsTakenOver();
    void lockOfALiveProcessIsWaitedForThenRefused();

    void settingsNameResolvesUnderProgramFolder();
    void otherNamesAreUsedUnchanged_data();
    void otherNamesAreUsedUnchanged();
    void missingDataFolderStoresNothing();
    void systemInstallStoresInUserConfigFolder_data();
    void systemInstallStoresInUserConfigFolder();

    void damagedFiles_data();
    void damagedFiles();

private:
    // Builds a name inside the temporary folder without creating anything there.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString iniPath() const { return path(QStringLiteral("c.ini")); }

    // Held by pointer so that init() can make a fresh folder and cleanup() can delete it, with its
    // contents, between tests.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The current folder as init() found it. Tests that call QDir::setCurrent() rely on cleanup()
    // to go back to it.
    QString m_startDir;
};

// Runs before each test and before each row of a table, so no row sees the files of another. When
// the check here fails, Qt Test does not run the test that would follow.
void TestIniHelper::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_startDir = QDir::currentPath();
}

// Runs after a failed check too, so tests need not restore these themselves. An empty name makes
// ProgramFolder() the executable's folder again. The current folder is left before m_dir is reset,
// because it may lie inside the folder about to be deleted.
void TestIniHelper::cleanup()
{
    SetProgramFolderForTests(QString());
    QDir::setCurrent(m_startDir);
    m_dir.reset();
}

void TestIniHelper::readString_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Must equal the literal that readString() passes as its default, or the rows for absent keys
    // fail.
    const QString dflt = QStringLiteral("default");
    QTest::newRow("plain") << QByteArray("[Main]\nLastFolder=/home/a/\n") << Main << "LastFolder"
                           << "/home/a/";
    QTest::newRow("names ignore letter case")
        << QByteArray("[mAIN]\nlastfolder=x\n") << Main << "LASTFOLDER"
        << "x";
    // Blanks go from around the section name, the key and the value, while the one inside "x y"
    // stays.
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ Main ]  \n\t LastFolder \t=  x y \t\n") << Main << "LastFolder"
        << "x y";
    QTest::newRow("blanks around the caller's names") << QByteArray("[Main]\nKey=x\n") << " Main\t"
                                                      << "\tKey "
                                                      << "x";
    // The order matters: blanks outside the quotes are trimmed first, then the pair is removed,
    // and what was inside it is left alone. This is how a value can keep blanks at its ends, and
    // the writer relies on it.
    QTest::newRow("double quotes removed")
        << QByteArray("[Main]\nKey= \"  x  \" \n") << Main << "Key"
        << "  x  ";
    QTest::newRow("single quotes removed") << QByteArray("[Main]\nKey='x'\n") << Main << "Key"
                                           << "x";
    // Only the outer pair goes: ""x"" gives "x" with its quotes still on.
    QTest::newRow("one pair removed only") << QByteArray("[Main]\nKey=\"\"x\"\"\n") << Main << "Key"
                                           << "\"x\"";
    QTest::newRow("different quotes kept") << QByteArray("[Main]\nKey=\"x'\n") << Main << "Key"
                                           << "\"x'";
    QTest::newRow("opening quote only kept") << QByteArray("[Main]\nKey=\"x\n") << Main << "Key"
                                             << "\"x";
    // Here one character is both the first and the last of the value. It is not a pair, so it must
    // not be removed.
    QTest::newRow("lone quote kept") << QByteArray("[Main]\nKey=\"\n") << Main << "Key"
                                     << "\"";
    QTest::newRow("quotes inside kept") << QByteArray("[Main]\nKey=a\"b'c\n") << Main << "Key"
                                        << "a\"b'c";
    // The default stands for a key that is absent, not for one stored with nothing after the
    // equals sign.
    QTest::newRow("empty value is empty text, not the default")
        << QByteArray("[Main]\nKey=\n") << Main << "Key"
        << "";
    QTest::newRow("empty quotes") << QByteArray("[Main]\nKey=''\n") << Main << "Key"
                                  << "";
    // The line is split at its first equals sign, and later ones belong to the value.
    QTest::newRow("equals sign in value") << QByteArray("[Main]\nKey=a=b\n") << Main << "Key"
                                          << "a=b";
    QTest::newRow("absent key") << QByteArray("[Main]\nOther=x\n") << Main << "Key" << dflt;
    QTest::newRow("absent section") << QByteArray("[Other]\nKey=x\n") << Main << "Key" << dflt;
    QTest::newRow("key of another section")
        << QByteArray("[Other]\nKey=x\n[Main]\nA=1\n") << Main << "Key" << dflt;
    // A key above the first header belongs to no section, so asking for it under Main must not
    // find it.
    QTest::newRow("key above every section")
        << QByteArray("Key=x\n[Main]\nA=1\n") << Main << "Key" << dflt;
    QTest::newRow("comment lines")
        << QByteArray("[Main]\n;Key=x\n  # Key=y\n") << Main << "Key" << dflt;
    // A line that is no entry is passed over and does not end the search.
    QTest::newRow("line without equals sign") << QByteArray("[Main]\nKey\nKey=x\n") << Main << "Key"
                                              << "x";
    // Names ignore letter case, so KEY=2 repeats Key, and the earlier line wins.
    QTest::newRow("first of repeated keys") << QByteArray("[Main]\nKey=1\nKEY=2\n") << Main << "Key"
                                            << "1";
    // The search does not stop at the end of the first [Main]. It passes over the key in [Other]
    // and finds the one under [main].
    QTest::newRow("second section of the same name")
        << QByteArray("[Main]\nA=1\n[Other]\nKey=o\n[main]\nKey=2\n") << Main << "Key"
        << "2";
    QTest::newRow("text after the bracket")
        << QByteArray("[Main] ; the window\nKey=x\n") << Main << "Key"
        << "x";
    QTest::newRow("CR LF line ends") << QByteArray("[Main]\r\nKey=x\r\n") << Main << "Key"
                                     << "x";
    QTest::newRow("CR line ends") << QByteArray("[Main]\rKey=x\r") << Main << "Key"
                                  << "x";
    QTest::newRow("last line without break") << QByteArray("[Main]\nKey=x") << Main << "Key"
                                             << "x";
    QTest::newRow("Chinese") << QByteArray("[Main]\nLastFolder=D:\\文档\\\n") << Main
                             << "LastFolder"
                             << "D:\\文档\\";
    QTest::newRow("Chinese names") << QByteArray("[设置]\n目录=x\n") << "设置"
                                   << "目录"
                                   << "x";
    // The mark must be taken off before the first line is read, or that line would not begin with
    // a bracket and the section would be lost.
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF[Main]\nKey=x\n") << Main << "Key"
                                << "x";
    QTest::newRow("UTF-16LE") << utf16LE("[Main]\r\nKey=文档\r\n") << Main << "Key"
                              << "文档";

    const QString a(2000, u'a');
    // 2000 a's and the first 47 of the 100 b's make up the 2047 characters a read returns at most.
    QTest::newRow("cut at 2047") << QByteArray("[Main]\nKey=") + (a + QString(100, u'b')).toUtf8()
                                 << Main << "Key" << a + QString(47, u'b');
    QTest::newRow("2047 kept whole") << QByteArray("[Main]\nKey=") + QByteArray(2047, 'c') << Main
                                     << "Key" << QString(2047, u'c');
    // 文 takes three bytes in UTF-8, so the stored value has 9000 bytes. The result still has 2047
    // characters, which shows that the limit does not count bytes.
    QTest::newRow("cut counts UTF-16 units")
        << QByteArray("[Main]\nKey=") + QString(3000, u'文').toUtf8() << Main << "Key"
        << QString(2047, u'文');
    // Cutting first would lose the closing quote and leave the opening one in the result. With the
    // pair removed first, the result is 2047 q's.
    QTest::newRow("cut after the quotes are removed")
        << QByteArray("[Main]\nKey=\"") + QByteArray(3000, 'q') + "\"" << Main << "Key"
        << QString(2047, u'q');
}

void TestIniHelper::readString()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // Raw bytes go to disk, so line breaks, marks and encodings are exactly those of the row.
    writeBytes(iniPath(), file);
    QCOMPARE(ReadIniString(section, key, QStringLiteral("default"), iniPath()), expected);
    // The reader leaves in IniFilePath the path it used, and other tests compare it too.
    QCOMPARE(IniFilePath, iniPath());
    QCOMPARE(readBytes(iniPath()), file); // reading changes nothing
}

void TestIniHelper::readInteger_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("expected");

    // No row expects 77 from a stored number, so a result of 77 can come only from the default.
    // readInteger() passes the same number.
    const int dflt = 77;
    QTest::newRow("decimal") << QByteArray("42") << 42;
    QTest::newRow("blanks around") << QByteArray("  42\t") << 42;
    // Leading blanks inside the quotes are allowed, but a trailing one is not: see the row with
    // "12 " below.
    QTest::newRow("leading spaces inside quotes") << QByteArray("\"  42\"") << 42;
    QTest::newRow("quoted") << QByteArray("'5'") << 5;
    QTest::newRow("minus") << QByteArray("-7") << -7;
    QTest::newRow("plus") << QByteArray("+7") << 7;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("leading zeros") << QByteArray("007") << 7;
    // $, x and 0x each begin a hexadecimal number, so $10 is 16 and x1f is 31.
    QTest::newRow("dollar") << QByteArray("$10") << 16;
    QTest::newRow("x") << QByteArray("x1f") << 31;
    QTest::newRow("X") << QByteArray("XFF") << 255;
    QTest::newRow("0x") << QByteArray("0x1F") << 31;
    QTest::newRow("0X") << QByteArray("0X10") << 16;
    // The sign comes before the prefix. The other order, $-10, is refused further down.
    QTest::newRow("minus hexadecimal") << QByteArray("-$10") << -16;
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    // 2147483648 does not fit an int, so the literal is a long long and is cast after the minus is
    // applied.
    QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483648LL);
    QTest::newRow("largest hexadecimal") << QByteArray("0x7FFFFFFF") << 2147483647;
    // Without its sign the number is 2147483648, one more than the largest int, so it is valid
    // only with the minus.
    QTest::newRow("smallest hexadecimal") << QByteArray("-$80000000") << int(-2147483648LL);
    QTest::newRow("one too large") << QByteArray("2147483648") << dflt;
    QTest::newRow("one too small") << QByteArray("-2147483649") << dflt;
    // The low 32 bits of this number are all zero. Code that kept just those would return 0
    // instead of the default.
    QTest::newRow("2 to the 32") << QByteArray("4294967296") << dflt;
    // This is 4294967295, which is out of range. It must not be taken as the bit pattern of -1.
    QTest::newRow("32 bits of hexadecimal") << QByteArray("$FFFFFFFF") << dflt;
    QTest::newRow("many digits") << QByteArray("99999999999999999999999") << dflt;
    QTest::newRow("trailing letters") << QByteArray("12abc") << dflt;
    QTest::newRow("trailing blank inside quotes") << QByteArray("\"12 \"") << dflt;
    QTest::newRow("blank inside") << QByteArray("1 2") << dflt;
    QTest::newRow("blank after sign") << QByteArray("- 7") << dflt;
    QTest::newRow("two signs") << QByteArray("--7") << dflt;
    QTest::newRow("fraction") << QByteArray("1.5") << dflt;
    QTest::newRow("word") << QByteArray("abc") << dflt;
    QTest::newRow("empty") << QByteArray("") << dflt;
    QTest::newRow("sign only") << QByteArray("-") << dflt;
    QTest::newRow("dollar only") << QByteArray("$") << dflt;
    QTest::newRow("0x only") << QByteArray("0x") << dflt;
    // Without a prefix the digits are decimal. The F makes the whole value invalid, and the 1
    // before it is not returned alone.
    QTest::newRow("hexadecimal digit without prefix") << QByteArray("1F") << dflt;
    QTest::newRow("prefix before sign") << QByteArray("$-10") << dflt;
    QTest::newRow("0b") << QByteArray("0b101") << dflt;
    // Only ASCII digits count, although Unicode has these down as digits too.
    QTest::newRow("full-width digits") << QByteArray("４２") << dflt;
}

void TestIniHelper::readInteger()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, expected);
    // The row holds just the text after the equals sign, and the section and key around it are the
    // same for the whole table.
    writeBytes(iniPath(), "[Main]\nKey=" + stored + "\n");
    QCOMPARE(ReadIniInteger(Main, QStringLiteral("Key"), 77, iniPath()), expected);
}

void TestIniHelper::readBool_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");

    // The rows with a valid number pass the opposite of the expected result as default, so falling
    // back to the default would fail them.
    QTest::newRow("1") << QByteArray("1") << false << true;
    QTest::newRow("0") << QByteArray("0") << true << false;
    // Any number other than 0 is true, a negative one included.
    QTest::newRow("2") << QByteArray("2") << false << true;
    QTest::newRow("-1") << QByteArray("-1") << false << true;
    QTest::newRow("0x1") << QByteArray("0x1") << false << true;
    QTest::newRow("$0") << QByteArray("$0") << true << false;
    // Words are not understood, so the caller's default comes back, whichever it is. Even "false"
    // gives true when the default is true.
    QTest::newRow("yes, default true") << QByteArray("yes") << true << true;
    QTest::newRow("yes, default false") << QByteArray("yes") << false << false;
    QTest::newRow("true, default false") << QByteArray("true") << false << false;
    QTest::newRow("false, default true") << QByteArray("false") << true << true;
    QTest::newRow("empty, default true") << QByteArray("") << true << true;
    QTest::newRow("empty, default false") << QByteArray("") << false << false;
    // A number out of range gives the default. Cut to 32 bits it would be 0 and read as false.
    QTest::newRow("out of range, default true") << QByteArray("4294967296") << true << true;
}

void TestIniHelper::readBool()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    writeBytes(iniPath(), "[Main]\nKeepOnTop=" + stored + "\n");
    QCOMPARE(ReadIniBool(Main, QStringLiteral("KeepOnTop"), defaultValue, iniPath()), expected);
}

void TestIniHelper::absentFileSectionOrKeyGivesDefaults()
{
    // Three ways of being absent: no file, no folder for the file, and a file in which Key stands
    // only under [Other]. None of them is an error, so the caller's default is expected, unlike in
    // errorsGiveFixedResults().
    const QStringList files = {path("absent.ini"), path("no folder/c.ini"), iniPath()};
    writeBytes(iniPath(), "[Other]\nKey=1\n[Main]\nA=0\n");
    for (const QString& file : files) {
        for (const QString& section : {Main, QStringLiteral("Missing")}) {
            QCOMPARE(ReadIniString(section, "Key", "D:\\", file), QStringLiteral("D:\\"));
            QCOMPARE(ReadIniInteger(section, "Key", 9, file), 9);
            // Asked again with another default, so that a fixed number in the reader cannot pass.
            QCOMPARE(ReadIniInteger(section, "Key", 0, file), 0);
            QCOMPARE(ReadIniBool(section, "Key", true, file), true);
            QCOMPARE(ReadIniBool(section, "Key", false, file), false);
            QCOMPARE(IniFilePath, file);
        }
    }
    // Reading must create neither the file nor its folder.
    QVERIFY(!QFileInfo::exists(path("absent.ini")));
    QVERIFY(!QFileInfo::exists(path("no folder")));
}

void TestIniHelper::write_data()
{
    // before and after are the whole file, so a row also checks that bytes outside the written
    // line stay as they were.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // With no line break in the file to follow, new lines end in LF.
    QTest::newRow("empty file") << QByteArray() << Main << "Key"
                                << "v" << QByteArray("[Main]\nKey=v\n");
    QTest::newRow("replace in place") << QByteArray("[Main]\nA=1\nKey=old\nB=2\n") << Main << "Key"
                                      << "new" << QByteArray("[Main]\nA=1\nKey=new\nB=2\n");
    // The file's own KEY stays, not the caller's key, and the line is written anew without its
    // indent or the blanks around the equals sign. The header line is not touched.
    QTest::newRow("replace keeps the file's spelling, drops blanks")
        << QByteArray("[main]\n  KEY = old \nB=2\n") << Main << "key"
        << "new" << QByteArray("[main]\nKEY=new\nB=2\n");
    // The first one is the one a read returns, so it is the one to replace. Changing the second
    // would leave reads with the old value.
    QTest::newRow("replace the first of repeated keys")
        << QByteArray("[Main]\nKey=1\nKey=2\n") << Main << "Key"
        << "3" << QByteArray("[Main]\nKey=3\nKey=2\n");
    // The writer looks through later sections of the same name, as the reader does, before it
    // decides that the key is new.
    QTest::newRow("replace in a later section of the same name")
        << QByteArray("[Main]\nA=1\n[Other]\nKey=o\n[Main]\nKey=old\n") << Main << "Key"
        << "new" << QByteArray("[Main]\nA=1\n[Other]\nKey=o\n[Main]\nKey=new\n");
    // The replaced line keeps its CR LF although the line after it ends in LF.
    QTest::newRow("replace keeps the line's own break")
        << QByteArray("[Main]\nKey=old\r\nB=2\n") << Main << "Key"
        << "new" << QByteArray("[Main]\nKey=new\r\nB=2\n");
    QTest::newRow("replace on a last line without break")
        << QByteArray("[Main]\nKey=old") << Main << "Key"
        << "new" << QByteArray("[Main]\nKey=new");
    // The key goes after A=1, ahead of the blank line and the comment, so that "; next" stays next
    // to the section it introduces.
    QTest::newRow("new key at the end of its section")
        << QByteArray("; settings\n[Main]\nA=1\n\n; next\n[Other]\nKey=o\n") << Main << "Key"
        << "v" << QByteArray("; settings\n[Main]\nA=1\nKey=v\n\n; next\n[Other]\nKey=o\n");
    QTest::newRow("new key in an empty section")
        << QByteArray("[Main]\n[Other]\nB=2\n") << Main << "Key"
        << "v" << QByteArray("[Main]\nKey=v\n[Other]\nB=2\n");
    // A line that is no entry still counts as content of the section, so the key goes after it.
    // Comments at the end do not count: in the commented-key row below, the new key lands above
    // ;Key=old.
    QTest::newRow("new key after an unknown line")
        << QByteArray("[Main]\nA=1\nnot a key\n") << Main << "Key"
        << "v" << QByteArray("[Main]\nA=1\nnot a key\nKey=v\n");
    // A=1 must get a line break first, or the new key would run into its value.
    QTest::newRow("new key after a last line without break")
        << QByteArray("[Main]\nA=1") << Main << "Key"
        << "v" << QByteArray("[Main]\nA=1\nKey=v\n");
    // When no section of that name has the key, the first one takes it.
    QTest::newRow("new key goes to the first section of the name")
        << QByteArray("[Main]\nA=1\n[Other]\n[MAIN]\nB=2\n") << Main << "Key"
        << "v" << QByteArray("[Main]\nA=1\nKey=v\n[Other]\n[MAIN]\nB=2\n");
    QTest::newRow("key of another section untouched")
        << QByteArray("[Other]\nKey=o\n[Main]\n") << Main << "Key"
        << "v" << QByteArray("[Other]\nKey=o\n[Main]\nKey=v\n");
    QTest::newRow("key above every section untouched")
        << QByteArray("Key=top\n[Main]\n") << Main << "Key"
        << "v" << QByteArray("Key=top\n[Main]\nKey=v\n");
    QTest::newRow("commented key untouched")
        << QByteArray("[Main]\nA=1\n;Key=old\n") << Main << "Key"
        << "v" << QByteArray("[Main]\nA=1\nKey=v\n;Key=old\n");
    // A blank line is put between the old text and the new header. The next row already ends in
    // one and gets no second.
    QTest::newRow("new section at the end")
        << QByteArray("; comment\n[Other]\nB = 2 \n") << Main << "Key"
        << "v" << QByteArray("; comment\n[Other]\nB = 2 \n\n[Main]\nKey=v\n");
    QTest::newRow("new section after a blank last line")
        << QByteArray("[Other]\nB=2\n\n") << Main << "Key"
        << "v" << QByteArray("[Other]\nB=2\n\n[Main]\nKey=v\n");
    // Two breaks are needed here: one to end B=2 and one for the blank line.
    QTest::newRow("new section after a last line without break")
        << QByteArray("[Other]\nB=2") << Main << "Key"
        << "v" << QByteArray("[Other]\nB=2\n\n[Main]\nKey=v\n");
    QTest::newRow("CR LF file") << QByteArray("[Main]\r\nA=1\r\n") << "Other"
                                << "Key"
                                << "v" << QByteArray("[Main]\r\nA=1\r\n\r\n[Other]\r\nKey=v\r\n");
    QTest::newRow("CR file") << QByteArray("[Main]\rA=1\r") << Main << "Key"
                             << "v" << QByteArray("[Main]\rA=1\rKey=v\r");
    // The new line ends in CR LF because the file's first break does, although the lines just
    // above it end in LF.
    QTest::newRow("first line break sets the style")
        << QByteArray("[Main]\r\nA=1\nB=2\n") << Main << "Key"
        << "v" << QByteArray("[Main]\r\nA=1\nB=2\nKey=v\r\n");
    QTest::newRow("UTF-8 mark kept") << QByteArray("\xEF\xBB\xBF[Main]\nKey=1\n") << Main << "Key"
                                     << "2" << QByteArray("\xEF\xBB\xBF[Main]\nKey=2\n");
    // A file that holds just the mark counts as empty text, and the mark stays in front of the new
    // section.
    QTest::newRow("UTF-8 mark on an empty file kept")
        << QByteArray("\xEF\xBB\xBF") << Main << "Key"
        << "v" << QByteArray("\xEF\xBB\xBF[Main]\nKey=v\n");
    // The three bytes are not valid UTF-8. Lines that are not written must pass through as bytes,
    // since decoding and encoding them again would lose these.
    QTest::newRow("undecodable bytes of other lines kept")
        << QByteArray("junk \x80\xFE\xC3\n[Main]\nKey=1\n") << Main << "Key"
        << "文" << QByteArray("junk \x80\xFE\xC3\n[Main]\nKey=文\n");
    // A read trims blanks at the ends, so such a value is stored in double quotes.
    QTest::newRow("value with blanks quoted") << QByteArray("[Main]\nKey=x\n") << Main << "Key"
                                              << " a b " << QByteArray("[Main]\nKey=\" a b \"\n");
    // A read would take the value's own quotes off, so a second pair is put around them. The value
    // in the next row begins and ends with different characters, loses nothing in a read and is
    // stored bare.
    QTest::newRow("value in quotes quoted again") << QByteArray() << Main << "Key"
                                                  << "'a'" << QByteArray("[Main]\nKey=\"'a'\"\n");
    QTest::newRow("value with inner quotes as it is")
        << QByteArray() << Main << "Key"
        << "a\"b'" << QByteArray("[Main]\nKey=a\"b'\n");
    QTest::newRow("caller's names without blanks") << QByteArray() << " Main "
                                                   << "\tKey "
                                                   << "v" << QByteArray("[Main]\nKey=v\n");
    // A U+FEFF that begins a line is part of the line, not a byte-order mark.
    QTest::newRow("key beginning with U+FEFF")
        << QByteArray("[Main]\nKey=1\n") << Main << QStringView(u"\uFEFFKey").toString() << "v"
        << QByteArray("[Main]\nKey=1\n\xEF\xBB\xBFKey=v\n");
    // With U+FEFF in front, the bracket is not the first character of the line, so the line is an
    // entry and not a header. The key comes from a UTF-16 literal because Qt drops a leading
    // U+FEFF when it decodes UTF-8.
    QTest::newRow("key beginning with U+FEFF and a bracket")
        << QByteArray() << Main << QStringView(u"\uFEFF[x").toString() << "v"
        << QByteArray("[Main]\n\xEF\xBB\xBF[x=v\n");
}

void TestIniHelper::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    writeBytes(iniPath(), before);
    QVERIFY(WriteIniString(section, key, value, iniPath()));
    QCOMPARE(IniFilePath, iniPath());
    QCOMPARE(readBytes(iniPath()), after);
    // The value must also come back through the reader, so quotes the writer added have to be
    // taken off again.
    QCOMPARE(ReadIniString(section, key, QStringLiteral("default"), iniPath()), value);
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"c.ini"}); // no temporary left
}

void TestIniHelper::firstWriteCreatesUtf8FileWithoutMark()
{
    // No file exists yet: the first write makes it together with the section, and the second adds
    // its key to that section.
    QVERIFY(WriteIniBool(Main, "KeepOnTop", true, iniPath()));
    QVERIFY(WriteIniString(Main, "LastFolder", "/home/用户/", iniPath()));
    QCOMPARE(readBytes(iniPath()), QByteArray("[Main]\nKeepOnTop=1\nLastFolder=/home/用户/\n"));
}

void TestIniHelper::writersStoreNumbersInDecimal()
{
    QVERIFY(WriteIniInteger(Main, "Encoding", 2, iniPath()));
    // Written as a subtraction because 2147483648 alone is too large for an int.
    QVERIFY(WriteIniInteger(Main, "Low", -2147483647 - 1, iniPath()));
    QVERIFY(WriteIniBool(Main, "KeepOnTop", true, iniPath()));
    QVERIFY(WriteIniBool(Main, "DeleteRepeat", false, iniPath()));
    QCOMPARE(readBytes(iniPath()),
             QByteArray("[Main]\nEncoding=2\nLow=-2147483648\nKeepOnTop=1\nDeleteRepeat=0\n"));
    // Writing existing keys again, in another order, changes their values in place, so the order
    // of the lines stays.
    QVERIFY(WriteIniBool(Main, "KeepOnTop", false, iniPath()));
    QVERIFY(WriteIniInteger(Main, "Encoding", 5, iniPath()));
    QCOMPARE(readBytes(iniPath()),
             QByteArray("[Main]\nEncoding=5\nLow=-2147483648\nKeepOnTop=0\nDeleteRepeat=0\n"));
    QCOMPARE(ReadIniInteger(Main, "Low", 0, iniPath()), -2147483647 - 1);
    QCOMPARE(ReadIniBool(Main, "KeepOnTop", true, iniPath()), false);
}

void TestIniHelper::utf16LEFileStaysUtf16LE()
{
    // Non-ASCII text stands both in a comment that is not touched and in the value to be replaced.
    writeBytes(iniPath(), utf16LE("; 设置\r\n[Main]\r\nLastFolder=旧\r\nKeepOnTop=0\r\n"));
    QCOMPARE(ReadIniString(Main, "LastFolder", "", iniPath()), QStringLiteral("旧"));
    // The blank at the end makes the writer add quotes, here in UTF-16.
    QVERIFY(WriteIniString(Main, "LastFolder", "新 文件夹 ", iniPath()));
    QVERIFY(WriteIniBool(Main, "AddFileName", true, iniPath()));
    // A new section in this file must get its blank line and its breaks as CR LF in two-byte
    // units. A single-byte break would shift everything after it.
    QVERIFY(WriteIniInteger("Other", "Encoding", 4, iniPath()));
    QCOMPARE(readBytes(iniPath()),
             utf16LE("; 设置\r\n[Main]\r\nLastFolder=\"新 文件夹 \"\r\nKeepOnTop=0\r\n"
                     "AddFileName=1\r\n\r\n[Other]\r\nEncoding=4\r\n"));
    QCOMPARE(ReadIniString(Main, "LastFolder", "", iniPath()), QStringLiteral("新 文件夹 "));
    QCOMPARE(ReadIniInteger("other", "encoding", 0, iniPath()), 4);
}

void TestIniHelper::valuesReadBackUnchanged_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");

    // A null array stands for no file at all. valuesReadBackUnchanged() tells it from an empty one
    // with isNull().
    const QList<std::pair<const char*, QByteArray>> files = {
        {"new file", QByteArray()},
        {"UTF-8 mark", QByteArray("\xEF\xBB\xBF[Main]\nLastFolder=old\n")},
        {"UTF-16LE", utf16LE("[Main]\r\nLastFolder=old\r\n")},
    };
    // Most of these would be changed by the reader's trimming or quote removal, or taken for
    // another kind of line, if the writer did not guard them. The last has 2047 characters, the
    // most that a read returns.
    const QList<std::pair<const char*, QString>> values = {
        {"Chinese", QStringLiteral("/home/用户/文档/")},
        {"spaces inside", QStringLiteral("/tmp/with space/")},
        {"leading blanks", QStringLiteral("  /leading")},
        {"trailing blanks", QStringLiteral("/trailing/  ")},
        {"tabs at both ends", QStringLiteral("\t/tab/\t")},
        {"one space", QStringLiteral(" ")},
        {"double-quoted", QStringLiteral("\"/quoted/\"")},
        {"single-quoted", QStringLiteral("'/single/'")},
        {"quote and blank", QStringLiteral("\"/a/ ")},
        {"two quotes", QStringLiteral("\"\"")},
        {"one quote", QStringLiteral("'")},
        {"quotes inside", QStringLiteral("/it's \"here\"/")},
        {"mixed quotes at the ends", QStringLiteral("\"/mixed/'")},
        {"equals signs", QStringLiteral("=/a=b/=")},
        {"looks like a comment", QStringLiteral(";/not/#")},
        {"looks like a section", QStringLiteral("[/not/]")},
        {"backslashes", QStringLiteral("D:\\Program Files\\x\\")},
        {"emoji", QStringLiteral("/😀/")},
        {"empty", QString()},
        {"2047 characters", QString(2047, u'长')},
    };
    // Each value is tried with each kind of file: 3 times 20 gives 60 rows.
    for (const auto& [fileName, before] : files)
        for (const auto& [valueName, value] : values)
            QTest::addRow("%s, %s", fileName, valueName) << before << value;
}

void TestIniHelper::valuesReadBackUnchanged()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    if (!before.isNull())
        writeBytes(iniPath(), before);
    QVERIFY(WriteIniString(Main, "LastFolder", value, iniPath()));
    QCOMPARE(ReadIniString(Main, "LastFolder", "default", iniPath()), value);
    // A later write of another key leaves it as it is.
    QVERIFY(WriteIniBool(Main, "KeepOnTop", true, iniPath()));
    // The second write handles the whole file again, so a line it merely carries over must not
    // lose or gain quotes.
    QCOMPARE(ReadIniString(Main, "LastFolder", "default", iniPath()), value);
    // The encoding stayed; a new file has no mark.
    QCOMPARE(readBytes(iniPath()).left(2), before.isNull() ? QByteArray("[M") : before.left(2));
}

void TestIniHelper::unstorableWritesAreRefused_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    const QByteArray utf8("[Main]\nKey=old\n");
    const QByteArray utf16 = utf16LE("[Main]\r\nKey=old\r\n");
    // Half of a surrogate pair. It has no valid form in UTF-8, so a UTF-8 file cannot hold it.
    const QString loneSurrogate(QChar(char16_t(0xD800)));
    // The text after the break would become a line of its own, and a read would return just "a".
    QTest::newRow("LF in value") << utf8 << Main << "Key"
                                 << "a\nb";
    QTest::newRow("CR in value") << utf8 << Main << "Key"
                                 << "a\rb";
    QTest::newRow("LF in value, UTF-16LE") << utf16 << Main << "Key"
                                           << "a\nb";
    QTest::newRow("lone surrogate in UTF-8") << utf8 << Main << "Key"
                                             << "a" + loneSurrogate;
    QTest::newRow("lone surrogate in key, UTF-8") << utf8 << Main << "Key" + loneSurrogate
                                                  << "v";
    QTest::newRow("lone surrogate in section, UTF-8") << utf8 << loneSurrogate + Main << "Key"
                                                      << "v";
    QTest::newRow("empty key") << utf8 << Main << ""
                               << "v";
    // Names are trimmed, so this key is as empty as the one before.
    QTest::newRow("blank key") << utf8 << Main << "  "
                               << "v";
    // The line a=b=v would be read back as key a with the value b=v.
    QTest::newRow("equals sign in key") << utf8 << Main << "a=b"
                                        << "v";
    // A line that begins with ; is a comment, so the key could not be found again. One that begins
    // with [ looks like a section header.
    QTest::newRow("comment key") << utf8 << Main << ";Key"
                                 << "v";
    QTest::newRow("bracket key") << utf8 << Main << "[Key"
                                 << "v";
    QTest::newRow("line break in key") << utf8 << Main << "a\nKey"
                                       << "v";
    QTest::newRow("empty section") << utf8 << ""
                                   << "Key"
                                   << "v";
    // Written as it stands, this name would put two headers into the file.
    QTest::newRow("line break in section") << utf8 << "Main]\n[Main"
                                           << "Key"
                                           << "v";
}

void TestIniHelper::unstorableWritesAreRefused()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    writeBytes(iniPath(), before);
    QVERIFY(!WriteIniString(section, key, value, iniPath()));
    QCOMPARE(IniFilePath, iniPath());
    // A refused write must leave the file exactly as it was.
    QCOMPARE(readBytes(iniPath()), before);
    // Rows with a bad value but good names still read the old value. Rows with a bad key or
    // section find nothing and get the default.
    QCOMPARE(ReadIniString(section, key, "default", iniPath()),
             key == "Key" && section == Main ? "old" : "default");
}

void TestIniHelper::eachCallSeesTheFileOnDisk()
{
    QVERIFY(WriteIniInteger(Main, "Encoding", 1, iniPath()));
    QCOMPARE(ReadIniInteger(Main, "Encoding", 0, iniPath()), 1);
    // Another copy of the program writes its own key in between.
    writeBytes(iniPath(), "[Main]\nEncoding=3\nKeepOnTop=0\n");
    // The new number must come from disk. A value remembered from the first write would give 1.
    QCOMPARE(ReadIniInteger(Main, "Encoding", 0, iniPath()), 3);
    // The writer has to read the file again before it changes it: KeepOnTop was not there at its
    // first write and must survive this one.
    QVERIFY(WriteIniString(Main, "LastFolder", "/x/", iniPath()));
    QCOMPARE(readBytes(iniPath()), QByteArray("[Main]\nEncoding=3\nKeepOnTop=0\nLastFolder=/x/\n"));
    // A deleted file gives the default at once, so nothing of it is kept in memory.
    QFile::remove(iniPath());
    QCOMPARE(ReadIniInteger(Main, "Encoding", 0, iniPath()), 0);
}

void TestIniHelper::writeKeepsFilePermissions()
{
    writeBytes(iniPath(), "[Main]\nKey=1\n");
    // Mode 0640. The group's right to read is the part that a newly created file might not have.
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(iniPath(), mode));
    QVERIFY(WriteIniString(Main, "Key", "2", iniPath()));
    // Qt also reports the rights of the current user as ReadUser and WriteUser. These are not part
    // of mode and are masked out.
    QCOMPARE(QFile::permissions(iniPath()) & ~(QFile::ReadUser | QFile::WriteUser), mode);
}

void TestIniHelper::errorsGiveFixedResults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("directory") << "directory";
    QTest::newRow("named pipe") << "pipe";
    QTest::newRow("read-only file") << "read-only";
}

void TestIniHelper::errorsGiveFixedResults()
{
    QFETCH(QString, kind);
    const QString target = iniPath();
    QByteArray before;
    if (kind == "directory") {
        // The folder inside lets the end of the test show that a write did not replace or empty
        // the directory.
        QVERIFY(QDir().mkpath(target + "/Main"));
    } else if (kind == "pipe") {
        // Opening a pipe for reading normally waits until someone opens it for writing, and here
        // nobody does. The calls must therefore return without such a wait, or the test hangs.
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else {
        if (::geteuid() == 0)
            QSKIP("root may write any file");
        before = "[Main]\nKey=5\n";
        writeBytes(target, before);
        // The folder itself can still be written, so the system would allow a new file to be
        // renamed over this one. The refusal has to follow from the file's own mode.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner));
    }
    const QString stringKind = kind;
    // A read-only file can still be read, so the readers' error results do not apply to it.
    if (kind != "read-only") {
        // A reader fails too: it gives its fixed result, not the caller's default.
        QCOMPARE(ReadIniString(Main, "Key", "default", target), QString());
        QCOMPARE(IniFilePath, target);
        // -1 is the fixed result of an integer read that fails, and differs from the 5 passed in.
        // An absent file would have given 5.
        QCOMPARE(ReadIniInteger(Main, "Key", 5, target), -1);
        QCOMPARE(ReadIniBool(Main, "Key", true, target), false);
    }
    QCOMPARE(WriteIniString(Main, "Key", "v", target), false);
    QCOMPARE(WriteIniInteger(Main, "Key", 1, target), false);
    QCOMPARE(WriteIniBool(Main, "Key", true, target), false);
    QCOMPARE(IniFilePath, target);
    if (kind == "directory")
        QCOMPARE(entriesOf(target), QStringList{"Main"});
    else if (kind == "pipe")
        QVERIFY(QFileInfo(target).isFile() == false && QFileInfo::exists(target));
    else
        QCOMPARE(readBytes(target), before);
    // A write that fails must take away its lock and any temporary file too.
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"c.ini"});
}

void TestIniHelper::fileTooLargeForMemoryGivesFixedResults()
{
#ifdef TXTMERGE_ASAN
    QSKIP("the address sanitizer does not run under an address-space limit");
#else
    // A sparse file far larger than the memory this process may take.
    const QByteArray head = "[Main]\nKey=1\n";
    writeBytes(iniPath(), head);
    // 8 GiB, sixteen times the 512 MiB allowed below.
    constexpr qint64 size = qint64(8) << 30;
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Growing the file adds a hole that reads as zeros and takes hardly any disk space where
        // the file system supports it.
        QVERIFY(file.resize(size));
    }
    QString text;
    qint32 number = 0;
    // number, flag and written start with values other than the expected ones, so a call that did
    // not run would be noticed.
    bool flag = true, written = true;
    {
        // The limit covers just this block. The results are kept and compared after it, since the
        // checks need memory of their own.
        const AddressSpaceLimit limit(std::uint64_t(512) << 20);
        if (!limit.enforced())
            QSKIP("the address-space limit is not enforced here (under an emulator)");
        text = ReadIniString(Main, "Key", "default", iniPath());
        number = ReadIniInteger(Main, "Key", 5, iniPath());
        flag = ReadIniBool(Main, "Key", true, iniPath());
        written = WriteIniString(Main, "Key", "2", iniPath());
    }

    QCOMPARE(text, QString());
    QCOMPARE(number, -1);
    QCOMPARE(flag, false);
    QCOMPARE(written, false);
    QCOMPARE(QFileInfo(iniPath()).size(), size);
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reads just the first bytes, as the whole file would not fit the purpose of the test. The
    // size above shows that nothing was cut off or added.
    QCOMPARE(file.read(head.size()), head);
#endif
}

void TestIniHelper::failedWriteLeavesFileWhole()
{
    const QByteArray before = "; keep me\n[Main]\nLastFolder=/old/\nKeepOnTop=1\n";
    writeBytes(iniPath(), before);
    // A file-size limit makes the system refuse the new file part-way through.
    struct rlimit old;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit limited = old;
    // Below the 2000 characters of the new value, so the write starts but cannot finish.
    limited.rlim_cur = 1024;
    // By default SIGXFSZ ends the process. When it is ignored, the write call fails with an error
    // that the code can handle, so this must come before the limit is set.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and the old limit and handler are put back before the first check,
    // because a failed check leaves the function at once.
    const bool written = WriteIniString(Main, "LastFolder", QString(2000, u'x'), iniPath());
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(written, false);
    QCOMPARE(readBytes(iniPath()), before);
    // The part already written to a temporary file must be gone.
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"c.ini"});
}

void TestIniHelper::twoProcessesWritingAtOnceKeepAllKeys()
{
    if (qEnvironmentVariableIsSet("TXTMERGE_NO_CHILD_PROCESSES"))
        QSKIP("starts other processes");
    writeBytes(iniPath(), "[Main]\nFirst=1\n");
    QProcess a, b;
    // Both run at the same time, a writing a0 to a199 and b writing b0 to b199. A write takes in
    // the whole file and changes one key, so without a lock around both steps one process would
    // undo the other's keys.
    for (auto [process, prefix] : {std::pair{&a, "a"}, std::pair{&b, "b"}})
        startBuiltProgram(*process, INI_WRITER, {"write", iniPath(), prefix, "200"});
    for (QProcess* process : {&a, &b}) {
        QVERIFY(process->waitForFinished(120'000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        // The helper exits with 1 at its first failed write, so 0 means that no write gave up
        // waiting for the lock.
        QCOMPARE(process->exitCode(), 0);
    }
    // The key from before the start must survive too. The default -2 is neither a stored number
    // nor the -1 of a failed read, so a lost key and an error look different.
    QCOMPARE(ReadIniInteger(Main, "First", -2, iniPath()), 1);
    for (const char* prefix : {"a", "b"})
        for (int i = 0; i < 200; ++i)
            QCOMPARE(ReadIniInteger(Main, prefix + QString::number(i), -2, iniPath()), i);
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"c.ini"});
}

// A copy killed while it held the lock leaves the lock file behind: the next write takes it over
// at once.
void TestIniHelper::lockOfAKilledProcessIsTakenOver()
{
    if (qEnvironmentVariableIsSet("TXTMERGE_NO_CHILD_PROCESSES"))
        QSKIP("starts other processes");
    QProcess holder;
    startBuiltProgram(holder, INI_WRITER, {"hold", iniPath()});
    // The helper prints "held" after it has the lock and flushes it, so from here on the lock is
    // surely taken.
    QVERIFY(holder.waitForReadyRead(30'000));
    QCOMPARE(holder.readAll(), QByteArray("held\n"));
    ::kill(pid_t(holder.processId()), SIGKILL);
    // SIGKILL gives the helper no chance to remove its lock file. Waiting for the end makes sure
    // that the process is gone before the write looks for the owner.
    QVERIFY(holder.waitForFinished(30'000));
    // Without the file left behind, the write below would prove nothing.
    QVERIFY(QFileInfo::exists(iniPath() + ".lock"));

    // How soon is a figure of bench/run (bench_inilock), not a test's.
    QVERIFY(WriteIniString(Main, "Key", "value", iniPath()));
    QCOMPARE(ReadIniString(Main, "Key", "default", iniPath()), QStringLiteral("value"));
    // The lock that was taken over must be removed after the write as usual.
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"c.ini"});
}

// A copy that holds the lock and does not let go makes a write fail after a bounded wait,
// leaving the file as it was.
void TestIniHelper::lockOfALiveProcessIsWaitedForThenRefused()
{
    if (qEnvironmentVariableIsSet("TXTMERGE_NO_CHILD_PROCESSES"))
        QSKIP("starts other processes");
    const QByteArray before = "[Main]\nKey=old\n";
    writeBytes(iniPath(), before);
    QProcess holder;
    startBuiltProgram(holder, INI_WRITER, {"hold", iniPath()});
    QVERIFY(holder.waitForReadyRead(30'000));
    // How long it waits is a figure of bench/run (bench_inilock), not a test's.
    const bool written = WriteIniString(Main, "Key", "new", iniPath());
    // Killed after the write has returned, so the lock had a live owner for the whole wait. The
    // kill leaves the .lock file behind, which is why the folder's entries are not compared here.
    holder.kill();
    holder.waitForFinished(30'000);
    QCOMPARE(written, false);
    QCOMPARE(readBytes(iniPath()), before);
}

void TestIniHelper::settingsNameResolvesUnderProgramFolder()
{
    // This exact relative name is the one that is looked up under the program folder and not under
    // the current one.
    QCOMPARE(settingsFileName(), QStringLiteral("Data/Config.ini"));
    QCOMPARE(ProgramFolder(), QCoreApplication::applicationDirPath());

    // Blanks, quotes and Chinese characters in the folder's name must reach the file system
    // unchanged.
    const QString program = path("program 程序 'x'");
    const QString elsewhere = path("elsewhere");
    QVERIFY(QDir().mkpath(program + "/Data"));
    QVERIFY(QDir().mkpath(elsewhere + "/Data"));
    QVERIFY(QDir::setCurrent(elsewhere)); // the current folder plays no part
    SetProgramFolderForTests(program);
    QCOMPARE(ProgramFolder(), program);

    const QString expected = program + "/Data/Config.ini";
    QVERIFY(WriteIniBool(Main, "KeepOnTop", true, settingsFileName()));
    QCOMPARE(IniFilePath, expected);
    QVERIFY(WriteIniString(Main, "LastFolder", "/out/", settingsFileName()));
    QCOMPARE(readBytes(expected), QByteArray("[Main]\nKeepOnTop=1\nLastFolder=/out/\n"));
    // The current folder has a Data folder of its own, so a write that went there would succeed
    // and show up here.
    QCOMPARE(entriesOf(elsewhere + "/Data"), QStringList());

    // Cleared so that the next comparison shows that the read itself set the path.
    IniFilePath.clear();
    QCOMPARE(ReadIniString(Main, "LastFolder", "D:\\", settingsFileName()), "/out/");
    QCOMPARE(IniFilePath, expected);
    QCOMPARE(ReadIniBool(Main, "KeepOnTop", false, settingsFileName()), true);
    QCOMPARE(ReadIniInteger(Main, "Encoding", 0, settingsFileName()), 0);
    // What is kept beside the settings goes into the same folder, which is never made; asking
    // leaves the resolved path alone.
    IniFilePath.clear();
    // For a program folder outside the system places, made is false: the Data folder has to exist
    // already.
    QCOMPARE(SettingsFolder().folder, program + "/Data");
    QVERIFY(!SettingsFolder().made);
    QCOMPARE(IniFilePath, QString());

    SetProgramFolderForTests(QString());
    QCOMPARE(ProgramFolder(), QCoreApplication::applicationDirPath());
    // Expects that no settings file with this key lies beside the test program.
    QCOMPARE(ReadIniString(Main, "LastFolder", "D:\\", settingsFileName()), "D:\\");
    QCOMPARE(IniFilePath, QCoreApplication::applicationDirPath() + "/Data/Config.ini");
}

void TestIniHelper::otherNamesAreUsedUnchanged_data()
{
    // Each name is close to the settings name but not equal to it, so it must be used as an
    // ordinary path from the current folder.
    QTest::addColumn<QString>("name");
    QTest::newRow("lower case") << "data/config.ini";
    QTest::newRow("upper case") << "DATA/CONFIG.INI";
    QTest::newRow("one letter") << "Data/config.ini";
    // The blank belongs to the file name and must not be trimmed, although blanks around section
    // and key names are.
    QTest::newRow("trailing blank") << "Data/Config.ini ";
    QTest::newRow("leading dot") << "./Data/Config.ini";
    // On Unix the backslash is an ordinary character, so this is one file name in the current
    // folder, not a folder and a file.
    QTest::newRow("backslash") << "Data\\Config.ini";
    QTest::newRow("file name only") << "Config.ini";
}

void TestIniHelper::otherNamesAreUsedUnchanged()
{
    QFETCH(QString, name);
    const QString program = path("program");
    const QString current = path("current");
    // The folders for the spellings in the table exist, and so does the one under the program. A
    // name wrongly sent there would be written without an error and be caught below.
    for (const QString& folder :
         {program + "/Data", current + "/Data", current + "/data", current + "/DATA"})
        QVERIFY(QDir().mkpath(folder));
    SetProgramFolderForTests(program);
    QVERIFY(QDir::setCurrent(current));

    QVERIFY(WriteIniInteger(Main, "Encoding", 4, name));
    QCOMPARE(IniFilePath, name);
    QCOMPARE(readBytes(current + "/" + name), QByteArray("[Main]\nEncoding=4\n"));
    QCOMPARE(ReadIniInteger(Main, "Encoding", 0, name), 4);
    QCOMPARE(IniFilePath, name);
    QVERIFY(!QFileInfo::exists(program + "/Data/Config.ini"));
    // The exact name still leads to the program's folder, where nothing has been written.
    QCOMPARE(ReadIniInteger(Main, "Encoding", 0, settingsFileName()), 0);
}

void TestIniHelper::missingDataFolderStoresNothing()
{
    const QString program = path("program");
    QVERIFY(QDir().mkpath(program));
    SetProgramFolderForTests(program);

    // A missing Data folder makes a write fail. It is not created, as the empty listing below
    // confirms.
    QCOMPARE(WriteIniBool(Main, "KeepOnTop", true, settingsFileName()), false);
    QCOMPARE(IniFilePath, program + "/Data/Config.ini");
    QCOMPARE(WriteIniInteger(Main, "Encoding", 2, settingsFileName()), false);
    QCOMPARE(WriteIniString(Main, "LastFolder", "/x/", settingsFileName()), false);
    QCOMPARE(entriesOf(program), QStringList());

    // For the readers a missing folder is the same as a missing file: the defaults come back, not
    // the fixed results of an error.
    QCOMPARE(ReadIniString(Main, "LastFolder", "D:\\", settingsFileName()), "D:\\");
    QCOMPARE(ReadIniInteger(Main, "Encoding", 0, settingsFileName()), 0);
    QCOMPARE(ReadIniBool(Main, "KeepOnTop", true, settingsFileName()), true);
    QCOMPARE(entriesOf(program), QStringList());

    // A file called Data is no folder either.
    writeBytes(program + "/Data", "not a folder");
    QCOMPARE(WriteIniBool(Main, "KeepOnTop", true, settingsFileName()), false);
    // Still the default true. A read that counted this as an error would give false.
    QCOMPARE(ReadIniBool(Main, "KeepOnTop", true, settingsFileName()), true);
    QCOMPARE(entriesOf(program), QStringList{"Data"});
    QCOMPARE(readBytes(program + "/Data"), QByteArray("not a folder"));
}

void TestIniHelper::systemInstallStoresInUserConfigFolder_data()
{
    QTest::addColumn<QString>("program");
    // Neither folder needs to exist: the place alone makes a system install.
    QTest::newRow("under /usr") << "/usr/lib/txtmerge-test-absent";
    QTest::newRow("under /usr/local") << "/usr/local/lib/txtmerge-test-absent";
    QTest::newRow("under /opt") << "/opt/txtmerge-test-absent/bin";
}

void TestIniHelper::systemInstallStoresInUserConfigFolder()
{
    QFETCH(QString, program);
    const QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
    // Runs at the end of the function, also when a check fails half-way, so that later tests do
    // not use this folder.
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", savedHome); });
    const QString configHome = path("config home 配置");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    SetProgramFolderForTests(program);

    // Nothing stored yet: the defaults, and no folder made by a read.
    QCOMPARE(ReadIniBool(Main, "KeepOnTop", true, settingsFileName()), true);
    // The read must not have made the folder that a later write will need.
    QVERIFY(!QFileInfo::exists(configHome));

    // The first write makes the folders; the file has the same format as beside the program.
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/Config.ini";
    // Qt builds the location from XDG_CONFIG_HOME, so the path is asked for after the variable is
    // set. This check keeps the test from touching the user's real settings.
    QVERIFY(expected.startsWith(configHome + "/"));
    QCOMPARE(SettingsFolder().folder, QFileInfo(expected).absolutePath());
    // Here made is true: unlike the Data folder beside a program, this one is created by the first
    // write.
    QVERIFY(SettingsFolder().made);
    QVERIFY(WriteIniBool(Main, "KeepOnTop", false, settingsFileName()));
    QCOMPARE(IniFilePath, expected);
    QVERIFY(WriteIniString(Main, "LastFolder", " /out/ ", settingsFileName()));
    QCOMPARE(readBytes(expected), QByteArray("[Main]\nKeepOnTop=0\nLastFolder=\" /out/ \"\n"));
    QCOMPARE(ReadIniBool(Main, "KeepOnTop", true, settingsFileName()), false);
    QCOMPARE(ReadIniString(Main, "LastFolder", "D:\\", settingsFileName()), " /out/ ");
    QCOMPARE(IniFilePath, expected);

    // The file's own rules still hold there: a folder in its place is an error, not a new file.
    QVERIFY(QFile::remove(expected));
    QVERIFY(QDir().mkpath(expected));
    QCOMPARE(WriteIniBool(Main, "KeepOnTop", true, settingsFileName()), false);
    // A directory under the file's name is an error, so the result is false although the default
    // passed is true.
    QCOMPARE(ReadIniBool(Main, "KeepOnTop", true, settingsFileName()), false);
}

void TestIniHelper::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("keyValue"); // what a read of Key gives, with "default"
    QTest::addColumn<QByteArray>("kept");  // what the file still begins with after a write

    QByteArray random(64 * 1024, Qt::Uninitialized);
    // The seed is fixed, so a failure comes back with the same bytes on the next run.
    QRandomGenerator generator(20160328);
    // Fills the array as 32-bit numbers, 65536 / 4 = 16384 of them, so none of the uninitialized
    // bytes is left.
    generator.fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    random[0] = 'R'; // no byte-order mark by chance
    QTest::newRow("random bytes") << random << "default" << random;

    // Without a mark the file is not taken as UTF-16. A NUL then stands after each letter, so no
    // line reads as [Main].
    const QByteArray noMark = utf16LE("[Main]\r\nKey=abc\r\n", false);
    QTest::newRow("UTF-16LE without mark") << noMark << "default" << noMark;
    QByteArray bigEndian = utf16LE("\uFEFF[Main]\nKey=a\n", false);
    // Swaps the two bytes of each unit: the bracket goes from 5B 00 to 00 5B.
    for (qsizetype i = 0; i < bigEndian.size(); i += 2)
        std::swap(bigEndian[i], bigEndian[i + 1]);
    QTest::newRow("UTF-16BE") << bigEndian << "default" << bigEndian;

    const QByteArray cutUtf16 = utf16LE("[Main]\r\nKey=abc\r\nOther=12345");
    // The last byte is cut off, which leaves half of the 5. Key, further up, still reads abc. The
    // stray half cannot be kept as a character, so the file is expected to begin with the text up
    // to 1234.
    QTest::newRow("UTF-16LE cut inside a character")
        << cutUtf16.chopped(1) << "abc" << cutUtf16.chopped(2);
    // One byte after the mark is no whole character, so only the mark has to stay.
    QTest::newRow("UTF-16LE mark and half a character")
        << QByteArray("\xFF\xFE\x41", 3) << "default" << QByteArray("\xFF\xFE", 2);
    QTest::newRow("UTF-16LE mark only")
        << QByteArray("\xFF\xFE", 2) << "default" << QByteArray("\xFF\xFE", 2);

    const QByteArray cutUtf8 = QByteArray("[Main]\nKey=abc\nOther=文");
    // 文 has three bytes and loses its last. Unlike the half unit in UTF-16, the two that remain
    // must be kept as they are.
    QTest::newRow("UTF-8 cut inside a character")
        << cutUtf8.chopped(1) << "abc" << cutUtf8.chopped(1);
    // The length is given because the text would otherwise end at its first NUL. The value read is
    // three characters, with a NUL between a and b.
    const QByteArray nuls("[Main]\n\0\0\0\nKey=a\0b\n\0", 19);
    QTest::newRow("NUL bytes") << nuls << QString::fromUtf8("a\0b", 3) << nuls;
    // A line like just=text belongs to no section, so the write has to add [Main] after it.
    const QByteArray noSection = "no sections at all\njust=text\n";
    QTest::newRow("no section") << noSection << "default" << noSection;
}

void TestIniHelper::damagedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, keyValue);
    QFETCH(QByteArray, kept);
    writeBytes(iniPath(), file);
    QCOMPARE(ReadIniString(Main, "Key", "default", iniPath()), keyValue);
    // In no row does Key hold a number, so the default is due. A result of -1 would mean that
    // damaged text was treated as a failed read.
    QCOMPARE(ReadIniInteger(Main, "Key", 5, iniPath()), 5);
    QCOMPARE(ReadIniBool(Main, "Key", true, iniPath()), true);
    QCOMPARE(ReadIniString(Main, "New", "default", iniPath()), "default");

    // The Chinese character shows whether the new line is written in the encoding the file was
    // taken to have.
    QVERIFY(WriteIniString(Main, "New", "文 v", iniPath()));
    QVERIFY(WriteIniBool(Main, "Flag", false, iniPath()));
    const QByteArray after = readBytes(iniPath());
    // What was there must still stand first, with the new lines behind it.
    QVERIFY(after.startsWith(kept));
    QCOMPARE(ReadIniString(Main, "New", "default", iniPath()), QStringLiteral("文 v"));
    QCOMPARE(ReadIniBool(Main, "Flag", true, iniPath()), false);
    // After two writes Key must read as it did before them, so the damaged text was not made
    // worse.
    QCOMPARE(ReadIniString(Main, "Key", "default", iniPath()), keyValue);
}

// Runs the tests with a QCoreApplication and no display, which is enough for applicationDirPath().
// The moc file is included because a class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(TestIniHelper)
#include "tst_inihelper.moc"
