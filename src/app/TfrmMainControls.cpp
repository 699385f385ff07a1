// The window's controls, a row each: how it is made, its name, its place in the tab order, and
// where it goes at 120 dpi in the window as designed (862 × 655, below the strip of the web-site
// item). A translation may need more room than the design's Chinese: such a control grows into
// the free space beside it, and whatever sits after it moves along. Controls anchored right or
// bottom keep their distance to that edge.

#include "TfrmMain.h"

#include "AppStyle.h"
#include "ConversionChoices.h"
#include "encoding/EncodingList.h"
#include "filelist/FileGridModel.h"
#include "filelist/FileGridView.h"
#include "filelist/FileListPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace txtmerge {

namespace {

QGroupBox* group(QWidget* parent, const QString& title, const QFont& font)
{
    auto* box = new QGroupBox(title, parent);
    box->setFont(font);
    return box;
}

QLabel* label(QWidget* parent, const QString& text, const QFont& font)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    return l;
}

QCheckBox* checkBox(QWidget* parent, const QString& text, const QFont& font)
{
    auto* box = new QCheckBox(text, parent);
    box->setFont(font);
    return box;
}

template <class Control> Control* withFont(Control* control, const QFont& font)
{
    control->setFont(font);
    return control;
}

} // namespace

std::vector<ControlRow> TfrmMain::controlTable()
{
    const QFont controlFont = DesignFont(17, false, m_scale);
    const QFont boldFont = DesignFont(17, true, m_scale);
    const QFont smallFont = DesignFont(11, false, m_scale);
    const QFont smallBoldFont = DesignFont(11, true, m_scale);
    const auto stretched = [](ControlPlacing& p) { return p.stretched(); };
    // The left column's check boxes may reach the right column.
    const auto leftColumn = [this](ControlPlacing& p) {
        return std::max(p.fit(chkAddFileName, p.px(344 - 12 - 6)),
                        p.fit(chkAddBlankLine, p.px(344 - 12 - 6)));
    };
    // Both labels of step 3 as wide as the wider; the edits start after them.
    const auto fieldLabel = [this](ControlPlacing& p) {
        return std::max(p.fit(lbl1, p.px(200)), p.fit(lbl5, p.px(200)));
    };
    // The edits end before the right column of the folder button and the type box (the name's
    // before the book's button too, which its design width leaves room for).
    const auto field = [this](ControlPlacing& p) {
        const int fieldShift = p.of(lbl1).width() - p.px(88);
        const int rightShift = p.of(btnBrowse).width() - p.px(95);
        return QRect(p.left() + fieldShift, p.top(), p.stretchedWidth() - fieldShift - rightShift,
                     p.height());
    };

    // A row's first line holds its name, its design place and its tab place.
    // clang-format off
    return {
        // Step 1.
        {"grp1", {6, 12, 850, 298}, 0,
         [=, this] { return grp1 = group(this, tr("步骤1: 拖放框"), boldFont); }, stretched},
        {"lbl4", {12, 33, 713, 21}, 0,
         [=, this] {
             return lbl4 = label(
                        grp1,
                        tr("请把.txt 或.rtf 文件拖放到下面 （双击打开，拖动第一列排序，右键清空和删除）"),
                        controlFont);
         },
         // The hint line ends where the check box begins.
         [this](ControlPlacing& p) {
             return QRect(p.left(), p.top(), p.of(chkKeepOnTop).x() - p.px(12 + 6), p.height());
         }},
        {"chkKeepOnTop", {731, 27, 101, 27}, 10,
         [=, this] { return chkKeepOnTop = checkBox(grp1, tr("前端显示"), boldFont); },
         [this](ControlPlacing& p) {
             const int width = p.fit(chkKeepOnTop, p.px(200));
             return QRect(p.rightAligned(width), p.top(), width, p.height());
         }},
        // Tab goes to its grid, sg.
        {"fileList", {6, 68, 838, 224}, 20,
         [=, this] {
             m_fileList = new FileListPanel(grp1);
             m_fileList->grid()->setCellFont(controlFont);
             m_fileList->grid()->setFixedCellLook(FixedCellColour(), smallBoldFont);
             FileGridView* sg = m_fileList->view();
             sg->horizontalHeader()->setFont(smallBoldFont);
             sg->fixedColumnsView()->horizontalHeader()->setFont(smallBoldFont);
             sg->setRowHeights(px(25), px(25));
             return m_fileList;
         },
         stretched},

        // Step 2.
        {"grp2", {6, 322, 850, 113}, 0,
         [=, this] { return grp2 = group(this, tr("步骤2: 输出选项"), boldFont); }, stretched},
        {"chkAddFileName", {12, 33, 216, 27}, 30,
         [=, this] {
             return chkAddFileName = checkBox(grp2, tr("在文件内容前加注文件名"), controlFont);
         },
         [=](ControlPlacing& p) { return QRect(p.left(), p.top(), leftColumn(p), p.height()); }},
        {"chkAddBlankLine", {12, 70, 216, 27}, 40,
         [=, this] {
             return chkAddBlankLine = checkBox(grp2, tr("在每个文件内容后加空行"), controlFont);
         },
         [=](ControlPlacing& p) { return QRect(p.left(), p.top(), leftColumn(p), p.height()); }},

        // Step 3.
        {"grp3", {6, 447, 850, 133}, 0,
         [=, this] { return grp3 = group(this, tr("步骤3: 文件输出"), boldFont); }, stretched},
        {"lbl1", {12, 41, 88, 21}, 0,
         [=, this] { return lbl1 = label(grp3, tr("保存目录:"), controlFont); },
         [=](ControlPlacing& p) { return QRect(p.left(), p.top(), fieldLabel(p), p.height()); }},
        {"lbl5", {12, 90, 88, 21}, 0,
         [=, this] { return lbl5 = label(grp3, tr("新文件名:"), controlFont); },
         [=](ControlPlacing& p) { return QRect(p.left(), p.top(), fieldLabel(p), p.height()); }},
        {"edtOutputFolder", {102, 34, 636, 29}, 80,
         [=, this] {
             return edtOutputFolder = withFont(
                        new QLineEdit(QDir::homePath() + QLatin1Char('/'), grp3), controlFont);
         },
         field},
        {"edtOutputName", {102, 81, 601, 29}, 100,
         [=, this] {
             //: The output's name the field holds at first.
             return edtOutputName = withFont(new QLineEdit(tr("新文件名"), grp3), controlFont);
         },
         field},
        {"btnBrowse", {744, 33, 95, 30}, 90,
         [=, this] {
             return btnBrowse =
                        withFont(new QPushButton(tr("选择目录", "button"), grp3), controlFont);
         },
         [this](ControlPlacing& p) {
             const int width = p.fit(btnBrowse, p.px(200));
             return QRect(p.rightAligned(width), p.top(), width, p.height());
         }},
        {"cbbFileType", {744, 81, 95, 29}, 110,
         [=, this] {
             cbbFileType = withFont(new QComboBox(grp3), controlFont);
             // ".epub" makes a book of the files, a chapter each (see BookOutput).
             cbbFileType->addItems(
                 {QStringLiteral(".txt"), QStringLiteral(".rtf"), QStringLiteral(".epub")});
             return cbbFileType;
         },
         // In the folder button's column, as wide as it.
         [this](ControlPlacing& p) {
             const int width = p.of(btnBrowse).width();
             return QRect(p.rightAligned(width), p.top(), width, p.height());
         }},
        // A book's options and its rules, in a menu: on while .epub is chosen.
        {"btnBookOptions", {709, 81, 29, 29}, 115,
         [=, this] {
             btnBookOptions = withFont(new QToolButton(grp3), controlFont);
             btnBookOptions->setText(QStringLiteral("…"));
             //: The button beside the extension list, as assistive technology names it.
             btnBookOptions->setAccessibleName(tr("书籍选项与章节规则"));
             btnBookOptions->setPopupMode(QToolButton::InstantPopup);
             btnBookOptions->setFocusPolicy(Qt::StrongFocus);
             pmBook = new QMenu(btnBookOptions);
             pmBook->setObjectName(QStringLiteral("pmBook"));
             miBookOptions = pmBook->addAction(tr("书籍选项…"));
             miBookOptions->setObjectName(QStringLiteral("miBookOptions"));
             miRules = pmBook->addAction(tr("章节与清理规则…"));
             miRules->setObjectName(QStringLiteral("miRules"));
             btnBookOptions->setMenu(pmBook);
             btnBookOptions->setEnabled(false);
             return btnBookOptions;
         },
         // Just before the type box.
         [this](ControlPlacing& p) {
             return QRect(p.of(cbbFileType).x() - p.px(6) - p.width(), p.top(), p.width(),
                          p.height());
         }},

        // Along the bottom edge: the status line, the merge button, and while a merge runs its
        // progress and the cancel button between the two.
        {"lblMsg", {18, 611, 42, 21}, 0,
         [=, this] { return lblMsg = label(this, tr("提示:"), DesignFont(16, true, m_scale)); },
         [](ControlPlacing& p) { return QRect(QPoint(p.left(), p.fromBottom()), QSize()); },
         true},
        {"btnMerge", {678, 597, 178, 47}, 120,
         [this] {
             btnMerge = new QPushButton(tr("最后一步: 合并"), this);
             btnMerge->setDefault(true);
             return btnMerge;
         },
         [](ControlPlacing& p) {
             return QRect(p.fromRight(), p.fromBottom(), p.width(), p.height());
         }},
        {"pbMerge", {330, 605, 241, 31}, 0,
         [=, this] {
             pbMerge = withFont(new QProgressBar(this), smallFont);
             pbMerge->setRange(0, 1000);
             pbMerge->hide();
             return pbMerge;
         },
         [this](ControlPlacing& p) {
             return QRect(p.left(), p.fromBottom(), p.of(btnMerge).x() - p.px(101 + 6 + 330),
                          p.height());
         }},
        {"btnCancel", {577, 605, 95, 31}, 140,
         [=, this] {
             btnCancel = withFont(new QPushButton(tr("取消"), this), controlFont);
             btnCancel->hide();
             return btnCancel;
         },
         [this](ControlPlacing& p) {
             return QRect(p.of(btnMerge).x() - p.px(101), p.fromBottom(), p.width(), p.height());
         }},
        // A link-like button after the status line, shown while it reports a finished merge:
        // right after its text, centred on it, short of the merge button.
        {"btnOpenFolder", {68, 607, 141, 26}, 130,
         [=, this] {
             btnOpenFolder = new QPushButton(tr("打开所在文件夹"), this);
             QFont linkFont = controlFont;
             linkFont.setUnderline(true);
             btnOpenFolder->setFont(linkFont);
             btnOpenFolder->setFlat(true);
             btnOpenFolder->setCursor(Qt::PointingHandCursor);
             btnOpenFolder->setAutoDefault(false);
             btnOpenFolder->hide();
             return btnOpenFolder;
         },
         [this](ControlPlacing& p) {
             const QSize size = btnOpenFolder->sizeHint();
             const QRect message = p.of(lblMsg);
             const int left = message.right() + p.px(12);
             const int room = p.of(btnMerge).left() - p.px(6) - left;
             return QRect(left, message.center().y() - size.height() / 2,
                          std::min(size.width(), std::max(room, 0)), size.height());
         }},

        // More of step 2: the repeated lines, the encoding, and beside them the conversion in a
        // column of its own, the label above the list.
        {"chkDeleteRepeat", {344, 33, 223, 27}, 50,
         [=, this] {
             return chkDeleteRepeat = checkBox(grp2, tr("清除重复内容/清除重复行"), controlFont);
         },
         [this](ControlPlacing& p) {
             return QRect(p.left(), p.top(),
                          p.fit(chkDeleteRepeat, p.parentWidth() - p.px(344 + 12)), p.height());
         }},
        {"lbl2", {344, 74, 51, 21}, 0,
         [=, this] { return lbl2 = label(grp2, tr("编码："), controlFont); },
         [this](ControlPlacing& p) {
             return QRect(p.left(), p.top(), p.fit(lbl2, p.px(150)), p.height());
         }},
        {"chkEncode", {394, 69, 182, 29}, 60,
         [=, this] {
             chkEncode = withFont(new QComboBox(grp2), controlFont);
             // The encodings keep their names in every language; only 自动检测 is put in the
             // user's words.
             QStringList encodings = EncodingListTexts();
             encodings[autoDetectIndex] = tr("自动检测");
             chkEncode->addItems(encodings);
             chkEncode->setToolTip(tr("如何合并后变成乱码或无内容请尝试修改此编码选项重试"));
             return chkEncode;
         },
         [this](ControlPlacing& p) {
             return QRect(p.left() + p.of(lbl2).width() - p.px(51), p.top(), p.width(), p.height());
         }},
        // The conversion's column starts past both controls before it and ends at the group's
        // edge.
        {"lblConversion", {593, 37, 245, 21}, 0,
         [=, this] { return lblConversion = label(grp2, tr("简繁转换:"), controlFont); },
         [this](ControlPlacing& p) {
             const int left =
                 std::max(p.of(chkEncode).right(), p.of(chkDeleteRepeat).right()) + p.px(18);
             return QRect(left, p.top(), p.parentWidth() - p.px(12) - left, p.height());
         }},
        {"cbbConversion", {593, 69, 245, 29}, 70,
         [=, this] {
             cbbConversion = withFont(new QComboBox(grp2), controlFont);
             for (const ConversionChoice& choice : ConversionChoices())
                 cbbConversion->addItem(tr(choice.text), QString::fromLatin1(choice.name));
             return cbbConversion;
         },
         [this](ControlPlacing& p) {
             const QRect above = p.of(lblConversion);
             return QRect(above.x(), p.top(), above.width(), p.height());
         }},

        // The strip with the web-site item along the top of the window.
        {"tlbrTitleBar", {0, -stripHeight, 862, stripHeight}, 0,
         [this] {
             tlbrTitleBar = new QWidget(this);
             tlbrTitleBar->setAttribute(Qt::WA_StyledBackground);
             return tlbrTitleBar;
         },
         stretched},
        {"tlbrTitleBarItem0", {767, 3, 90, 30}, 0,
         [=, this] {
             tlbrTitleBarItem0 = withFont(new QToolButton(tlbrTitleBar), smallFont);
             tlbrTitleBarItem0->setText(tr("官方网站"));
             tlbrTitleBarItem0->setToolTip(tr("官方网站"));
             tlbrTitleBarItem0->setIcon(QIcon(QStringLiteral(":/images/home.png")));
             tlbrTitleBarItem0->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
             tlbrTitleBarItem0->setAutoRaise(true);
             tlbrTitleBarItem0->setCursor(Qt::PointingHandCursor);
             return tlbrTitleBarItem0;
         },
         // At the strip's right end, centred in its height.
         [this](ControlPlacing& p) {
             const int width = p.fit(tlbrTitleBarItem0, p.px(200));
             return QRect(p.rightAligned(width), (p.parentHeight() - p.height()) / 2, width,
                          p.height());
         }},
    };
    // clang-format on
}

} // namespace txtmerge
