// The remembered settings: loaded once when the window is first shown, each one stored again as
// soon as its control changes.

#include "TfrmMain.h"

#include "base/NativePath.h"
#include "BlankTrim.h"
#include "settings/IniHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include <algorithm>

namespace txtmerge {

namespace {

const QString section = QStringLiteral("Main");

// The folder shown when none is remembered: the home folder, ending in a separator.
QString defaultFolder() { return QDir::homePath() + QLatin1Char('/'); }

} // namespace

// Setting the controls runs their change handlers as a user's change would, so a remembered
// value other than the control's design state is written back, and a remembered keep-on-top
// makes the window top-most before it becomes visible. The encoding list is set silently.
void TfrmMain::LoadSettings()
{
    const QString file = settingsFileName();
    edtOutputFolder->setText(ReadIniString(section, QStringLiteral("LastFolder"), defaultFolder(), file));
    if (TrimBlanks(edtOutputFolder->text()).isEmpty())
        edtOutputFolder->setText(defaultFolder());
    chkKeepOnTop->setChecked(ReadIniBool(section, QStringLiteral("KeepOnTop"), true, file));
    chkAddFileName->setChecked(ReadIniBool(section, QStringLiteral("AddFileName"), true, file));
    chkAddBlankLine->setChecked(ReadIniBool(section, QStringLiteral("AddBlankLine"), true, file));
    chkDeleteRepeat->setChecked(ReadIniBool(section, QStringLiteral("DeleteRepeat"), true, file));
    // An index outside the list leaves no entry selected (and the merge then uses "ANSI").
    const qint32 encoding = ReadIniInteger(section, QStringLiteral("Encoding"), 0, file);
    chkEncode->setCurrentIndex(encoding >= 0 && encoding < chkEncode->count() ? encoding : -1);
    chkEncodeSelected();
    // By the configuration's name; a name the list does not hold is no conversion. Set silently
    // too: the key is written only once the user picks.
    const int conversion = cbbConversion->findData(
        ReadIniString(section, QStringLiteral("Conversion"), QString(), file));
    cbbConversion->setCurrentIndex(std::max(conversion, 0));
    // A book's: its options under [Book], its rules beside the settings file.
    m_bookOptions = ReadBookOptions(file);
    m_rules.load();
    if (!m_rules.problem().isEmpty())
        //: %1 is the rules file's name and why it cannot be read.
        ShowMessage(tr("提示: 无法读取规则 %1，现用内置规则").arg(m_rules.problem()));
}

void TfrmMain::chkAddFileNameClick()
{
    WriteIniBool(section, QStringLiteral("AddFileName"), chkAddFileName->isChecked(),
                 settingsFileName());
}

void TfrmMain::chkAddBlankLineClick()
{
    WriteIniBool(section, QStringLiteral("AddBlankLine"), chkAddBlankLine->isChecked(),
                 settingsFileName());
}

void TfrmMain::chkDeleteRepeatClick()
{
    WriteIniBool(section, QStringLiteral("DeleteRepeat"), chkDeleteRepeat->isChecked(),
                 settingsFileName());
}

void TfrmMain::chkEncodeChange()
{
    WriteIniInteger(section, QStringLiteral("Encoding"), chkEncode->currentIndex(),
                    settingsFileName());
}

void TfrmMain::cbbConversionChange()
{
    WriteIniString(section, QStringLiteral("Conversion"), conversion(), settingsFileName());
}

// A folder whose name is not UTF-8 is not stored: the settings file holds text, and that text
// would read back as another folder. The folder stored before stays.
void TfrmMain::edtOutputFolderChange()
{
    if (!m_outputFolderNative.isEmpty() && !IsUtf8Name(m_outputFolderNative) &&
        edtOutputFolder->text() == m_outputFolderText)
        return;
    WriteIniString(section, QStringLiteral("LastFolder"), edtOutputFolder->text(),
                   settingsFileName());
}

} // namespace txtmerge
