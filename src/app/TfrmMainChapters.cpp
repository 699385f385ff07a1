// The chapter check's side of the window: the summary in the status line, and the encoding the
// check reads the files in. The marks on the rows are the check's own (ChapterMarks).

#include "TfrmMain.h"

#include "ChapterMarks.h"
#include "encoding/EncodingList.h"

#include <QComboBox>
#include <QLabel>

namespace txtmerge {

// A message shown after the list changed (a merge's outcome, a refused drop) is newer than the
// check and keeps the line; the rows' marks tell the problems all the same.
void TfrmMain::ShowChapterSummary(const QString& summary)
{
    const bool showing = !m_chapterSummary.isEmpty() && lblMsg->text() == m_chapterSummary;
    if (summary.isEmpty()) {
        if (showing)
            setStatusText(m_textBeforeSummary);
        m_chapterSummary.clear();
        return;
    }
    if (m_messageSinceListChange)
        return;
    if (!showing)
        m_textBeforeSummary = lblMsg->text();
    m_chapterSummary = summary;
    setStatusText(summary);
}

void TfrmMain::chkEncodeSelected()
{
    if (m_chapterMarks)
        m_chapterMarks->setEncoding(
            chkEncode->currentIndex() == autoDetectIndex ? nullptr : &GetSelectedEncoding());
}

} // namespace txtmerge
