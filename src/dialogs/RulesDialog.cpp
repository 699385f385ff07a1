/*
 * Lets the user edit heading and cleanup rules in a tabbed dialog, try them on the listed files
 * and store them on OK. Edits go into two table models; their changed() signals and the
 * repeated-title check box lead to rulesChanged(), which sets off a delayed preview while the
 * preview tab is showing. refreshPreview() takes a fresh job from the callback, puts the dialog's
 * rules in it and starts RulesPreview, whose finished signal brings previewFinished() to fill the
 * tables. StoredRules supplies the starting rules and is written only in accept(), so Cancel
 * leaves it as it was. The models must be filled before their signals are connected, or loading
 * could count as a user's change.
 */
#include "RulesDialog.h"

#include "CleanupRuleDialog.h"
#include "CleanupRulesModel.h"
#include "HeadingRulesModel.h"
#include "base/Errors.h"
#include "io/SafeFileWriter.h"
#include "rules/CleanupRules.h"
#include "rules/HeadingFinder.h"
#include "rules/HeadingRulesFile.h"
#include "rules/ReplaceRuleFile.h"
#include "text/FileNameText.h"
#include "RulesPreview.h"
#include "StoredRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSplitter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace txtmerge {

namespace {

// The kind of a heading rule, chosen from the three.
class KindDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The view calls this when an edit of a kind cell begins, then setEditorData() to show the
    // present kind and setModelData() to write the chosen one back.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override
    {
        auto* kinds = new QComboBox(parent);
        // Each entry carries its kind as an int beside the translated text. The other two methods
        // go by that int, so the wording can change with the language without touching the stored
        // value.
        for (const HeadingKind kind :
             {HeadingKind::Volume, HeadingKind::Chapter, HeadingKind::Section})
            kinds->addItem(HeadingRulesModel::kindText(kind), int(kind));
        // A pick is the change: it is stored in the list at once.
        connect(kinds, &QComboBox::activated, kinds,
                [this, kinds] { emit const_cast<KindDelegate*>(this)->commitData(kinds); });
        return kinds;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* kinds = static_cast<QComboBox*>(editor);
        // Finds the entry whose int equals the model's edit value; with no match findData() gives
        // -1 and the box shows no choice. Setting the index from code does not send activated, so
        // filling the box commits nothing.
        kinds->setCurrentIndex(kinds->findData(index.data(Qt::EditRole)));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        // Passes on the int of the chosen entry, not its text, so the model has to accept an int
        // under EditRole for this column.
        model->setData(index, static_cast<QComboBox*>(editor)->currentData(), Qt::EditRole);
    }
};

// The object name lets a label be found from outside by findChild(). Word wrap keeps a long
// explanation from forcing the dialog to the width of one line.
QLabel* note(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of these instead of OK.
    made->setAutoDefault(false);
    return made;
}

// A read-only cell: the flags given leave out ItemIsEditable, so the text can be selected but not
// typed over. The table owns the item once setItem() has taken it.
QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

RulesDialog::RulesDialog(StoredRules& rules, std::function<MergeJob()> takeJob, QWidget* parent)
    : QDialog(parent), m_rules(rules), m_takeJob(std::move(takeJob)),
      m_heading(new HeadingRulesModel(this)), m_cleanup(new CleanupRulesModel(this)),
      m_preview(new RulesPreview(this)),
      m_progressTimer(new QTimer(this)), m_settle(new QTimer(this))
{
    setObjectName(QStringLiteral("dlgRules"));
    setWindowTitle(tr("章节与清理规则"));
    // Both lists are loaded here, ahead of the pages built from them and of the changed()
    // connections further down, so m_headingChanged and m_cleanupChanged stay false until
    // something is edited.
    m_heading->setRules(rules.headingRules());
    m_cleanup->setRules(rules.cleanupRules());

    tabRules = new QTabWidget(this);
    tabRules->setObjectName(QStringLiteral("tabRules"));
    tabRules->addTab(makeHeadingPage(), tr("章节标题"));
    tabRules->addTab(makeCleanupPage(), tr("清理"));
    m_previewPage = makePreviewPage();
    tabRules->addTab(m_previewPage, tr("预览"));
    // An empty rule label means no preview has been started yet, since refreshPreview(), the
    // cancel button and previewFinished() each leave text in it. Opening the tab therefore starts
    // a preview by itself only the first time.
    connect(tabRules, &QTabWidget::currentChanged, this, [this] {
        if (tabRules->currentWidget() == m_previewPage && !m_preview->running() &&
            lblPreviewRule->text().isEmpty())
            refreshPreview();
    });

    bbxRules = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bbxRules->setObjectName(QStringLiteral("bbxRules"));
    connect(bbxRules, &QDialogButtonBox::accepted, this, &RulesDialog::accept);
    // Goes straight to QDialog::reject(), which stores nothing: the edits live in the dialog's
    // models and end with them.
    connect(bbxRules, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabRules);
    layout->addWidget(bbxRules);

    // Progress is polled ten times a second while a preview runs; refreshPreview() starts this
    // timer and showProgress() stops it.
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, &RulesDialog::showProgress);
    // Each start() of a single-shot timer sets its wait back to the full 300 ms. Changes at 0, 200
    // and 400 ms thus give one preview, at 700 ms.
    m_settle->setSingleShot(true);
    m_settle->setInterval(300);
    connect(m_settle, &QTimer::timeout, this, &RulesDialog::refreshPreview);
    // The two flags are kept apart so that accept() can write just the rule file whose list was
    // touched. They are never cleared, so a tick set and then undone still counts as a change.
    connect(m_heading, &HeadingRulesModel::changed, this, [this] {
        m_headingChanged = true;
        rulesChanged();
    });
    connect(m_cleanup, &CleanupRulesModel::changed, this, [this] {
        m_cleanupChanged = true;
        rulesChanged();
    });
    connect(m_preview, &RulesPreview::finished, this, &RulesDialog::previewFinished);
    // Room for the examples and the headings' titles; the layouts give the least it needs.
    const int line = fontMetrics().height();
    // Sized in text lines so that the dialog grows with the user's font: a line height of 20
    // pixels gives 960 by 640.
    resize(line * 48, line * 32);
}

RulesDialog::~RulesDialog() = default;

// Builds the first tab around m_heading, which the constructor has filled by now. The page also
// tells the user when the rules shown are not those of the stored file, or cannot be kept.
QWidget* RulesDialog::makeHeadingPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pageHeadingRules"));
    auto* intro =
        note(page, "lblHeadingIntro",
             tr("合并成电子书时，启用的规则中在书的前 %L1 字里找到标题最多的一条用于全书；"
                "类型是标题在目录中的层级：卷下有章，章下有节。")
                 .arg(HeadingFinder::sampleCharacters));
    // One message at most: an unreadable file comes before a missing settings folder. With
    // neither, the text stays empty and the label is made but hidden.
    QString problem;
    if (!m_rules.headingProblem().isEmpty())
        //: %1 is the stored file's name and why it cannot be read; %2 where it goes on OK.
        problem = tr("%1\n无法读取，现用内置规则；按确定保存时，原文件改名为 %2 留存。")
                      .arg(m_rules.headingProblem(),
                           QLatin1String(StoredRules::damagedHeadingFileName));
    else if (m_rules.folder().isEmpty())
        problem = tr("没有存放设置的文件夹：规则只用于这次运行。");
    auto* problemNote = note(page, "lblRulesProblem", problem);
    problemNote->setStyleSheet(QStringLiteral("color: #a01010;"));
    problemNote->setVisible(!problem.isEmpty());

    tblHeadingRules = new QTableView(page);
    tblHeadingRules->setObjectName(QStringLiteral("tblHeadingRules"));
    tblHeadingRules->setModel(m_heading);
    // The view does not take ownership of a delegate, so the table is made its parent to have it
    // deleted along with the table.
    tblHeadingRules->setItemDelegateForColumn(HeadingRulesModel::KindColumn,
                                              new KindDelegate(tblHeadingRules));
    // With all triggers on, a single click on an editable cell is enough to open its editor, so
    // the kind's box needs no double click. Which cells can be edited is for the model's flags()
    // to say.
    tblHeadingRules->setEditTriggers(QAbstractItemView::AllEditTriggers);
    tblHeadingRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblHeadingRules->verticalHeader()->hide();
    QHeaderView* header = tblHeadingRules->horizontalHeader();
    header->setSectionResizeMode(HeadingRulesModel::NameColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(HeadingRulesModel::KindColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(HeadingRulesModel::ExampleColumn, QHeaderView::Stretch);

    QPushButton* defaults = button(page, "btnHeadingDefaults", tr("恢复内置规则"));
    // Replaces only the list in the model. The stored rules stay as they are until accept(), so
    // Cancel still undoes this.
    connect(defaults, &QPushButton::clicked, this,
            [this] { m_heading->setRules(StoredRules::shippedHeadingRules()); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(defaults);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(intro);
    layout->addWidget(problemNote);
    layout->addWidget(tblHeadingRules, 1);
    layout->addLayout(buttons);
    return page;
}

// Builds the page that refreshPreview(), showProgress() and previewFinished() write to. It relies
// on m_preview and m_progressTimer, made in the constructor's initializer list, because it ends by
// calling showProgress().
QWidget* RulesDialog::makePreviewPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pagePreview"));
    auto* intro =
        note(page, "lblPreviewIntro",
             tr("列表中的文件按这些规则会分出的章节、清理会改的行，合并之前先看：不合并，也不写文件。"));
    btnPreview = button(page, "btnPreview", tr("重新预览"));
    btnPreviewCancel = button(page, "btnPreviewCancel", tr("取消"));
    pbPreview = new QProgressBar(page);
    pbPreview->setObjectName(QStringLiteral("pbPreview"));
    // The same scale as the 1000 that showProgress() passes to progress(): half done is 500.
    // Change the two together.
    pbPreview->setRange(0, 1000);
    connect(btnPreview, &QPushButton::clicked, this, &RulesDialog::refreshPreview);
    // showProgress() is called at once instead of waiting for the next timer tick. The text left
    // in the label also keeps the tab from starting a new preview when the user comes back to it.
    connect(btnPreviewCancel, &QPushButton::clicked, this, [this] {
        m_preview->cancel();
        showProgress();
        lblPreviewRule->setText(tr("预览已取消。"));
    });
    auto* controls = new QHBoxLayout;
    controls->addWidget(btnPreview);
    controls->addWidget(pbPreview, 1);
    controls->addWidget(btnPreviewCancel);

    // Has to start out empty: the tab handler in the constructor takes that as the sign that no
    // preview has been started.
    lblPreviewRule = note(page, "lblPreviewRule", QString());
    lblPreviewRule->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // previewFinished() fills these columns by number (level, title, file, line), so a change of
    // their order has to be made there too.
    tblPreviewHeadings = new QTableWidget(0, 4, page);
    tblPreviewHeadings->setObjectName(QStringLiteral("tblPreviewHeadings"));
    tblPreviewHeadings->setHorizontalHeaderLabels({tr("层级"), tr("标题"), tr("文件"), tr("行")});
    tblPreviewHeadings->verticalHeader()->hide();
    tblPreviewHeadings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblPreviewHeadings->setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView* header = tblPreviewHeadings->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);

    // Also filled by number in previewFinished(): file, line, rule, text before, text after. The
    // last two share the spare width, as they hold whole lines of the book.
    tblPreviewChanges = new QTableWidget(0, 5, page);
    tblPreviewChanges->setObjectName(QStringLiteral("tblPreviewChanges"));
    tblPreviewChanges->setHorizontalHeaderLabels(
        {tr("文件"), tr("行"), tr("清理规则"), tr("原文"), tr("改为")});
    tblPreviewChanges->verticalHeader()->hide();
    tblPreviewChanges->hide(); // until a preview finds a line to change
    tblPreviewChanges->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblPreviewChanges->setSelectionBehavior(QAbstractItemView::SelectRows);
    header = tblPreviewChanges->horizontalHeader();
    for (const int column : {0, 1, 2})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    header->setSectionResizeMode(4, QHeaderView::Stretch);
    auto* lists = new QSplitter(Qt::Vertical, page);
    lists->setObjectName(QStringLiteral("splPreview"));
    lists->addWidget(tblPreviewHeadings);
    lists->addWidget(tblPreviewChanges);
    lists->setStretchFactor(0, 2);
    lists->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(intro);
    layout->addLayout(controls);
    layout->addWidget(lblPreviewRule);
    layout->addWidget(lists, 1);
    // Hides the bar and the cancel button until a preview runs. It must come after both are made,
    // since it uses them.
    showProgress();
    return page;
}

// Builds the second tab around m_cleanup. Its buttons work on the selected row and change only the
// model, apart from export, which writes a file of the user's choice.
QWidget* RulesDialog::makeCleanupPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pageCleanupRules"));
    auto* intro = note(page, "lblCleanupIntro",
                       tr("合并成电子书时，启用的规则依次删去或改写每一行中找到的文字，在转换、"
                          "去重和找标题之前；查找时不分全角半角，文本规则也不计空格。删空的行不留空行。"
                          "规则文件与阅读 App 的净化规则（JSON）相同。"));
    QString problem;
    if (!m_rules.cleanupProblem().isEmpty())
        //: %1 is the stored file's name and why it cannot be used; %2 where it goes on OK.
        problem = tr("%1\n无法使用，现不清理；按确定保存时，原文件改名为 %2 留存。")
                      .arg(m_rules.cleanupProblem(),
                           QLatin1String(StoredRules::damagedCleanupFileName));
    auto* problemNote = note(page, "lblCleanupProblem", problem);
    problemNote->setStyleSheet(QStringLiteral("color: #a01010;"));
    problemNote->setVisible(!problem.isEmpty());

    tblCleanupRules = new QTableView(page);
    tblCleanupRules->setObjectName(QStringLiteral("tblCleanupRules"));
    tblCleanupRules->setModel(m_cleanup);
    // No editing in the cells: a rule has more to it than the columns can take, so a double click
    // opens its own dialog through the connection below.
    tblCleanupRules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblCleanupRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblCleanupRules->setSelectionMode(QAbstractItemView::SingleSelection);
    tblCleanupRules->verticalHeader()->hide();
    QHeaderView* header = tblCleanupRules->horizontalHeader();
    header->setSectionResizeMode(CleanupRulesModel::NameColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(CleanupRulesModel::PatternColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(CleanupRulesModel::ReplacementColumn,
                                 QHeaderView::ResizeToContents);
    header->setSectionResizeMode(CleanupRulesModel::ScopeColumn, QHeaderView::ResizeToContents);
    connect(tblCleanupRules, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { editCleanupRule(index.row()); });

    // Asks the view afresh at each call, so the handlers that copy this lambda see the selection
    // of the moment. It gives -1 for no selection, which editCleanupRule() would take as a request
    // to add; the edit button must therefore be disabled when nothing is selected.
    const auto selectedRow = [this] {
        const QModelIndexList rows = tblCleanupRules->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    };
    QPushButton* add = button(page, "btnCleanupAdd", tr("添加…"));
    QPushButton* edit = button(page, "btnCleanupEdit", tr("修改…"));
    QPushButton* remove = button(page, "btnCleanupDelete", tr("删除"));
    QPushButton* load = button(page, "btnCleanupImport", tr("导入…"));
    QPushButton* save = button(page, "btnCleanupExport", tr("导出…"));
    connect(add, &QPushButton::clicked, this, [this] { editCleanupRule(-1); });
    connect(edit, &QPushButton::clicked, this,
            [this, selectedRow] { editCleanupRule(selectedRow()); });
    connect(remove, &QPushButton::clicked, this,
            [this, selectedRow] { m_cleanup->removeRule(selectedRow()); });
    // open() returns at once, so the file dialog lives on the heap and deletes itself on closing.
    // fileSelected comes only when the user confirms a file; after a cancel nothing is imported.
    connect(load, &QPushButton::clicked, this, [this] {
        auto* dialog = new QFileDialog(this, tr("导入清理规则"));
        dialog->setObjectName(QStringLiteral("dlgImportCleanup"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilters({tr("规则文件 (*.json *.txt)"), tr("所有文件 (*)")});
        // encodeName() turns the path into the bytes the file system uses, the form
        // importCleanupRules() takes and later shows through FileNameText().
        connect(dialog, &QFileDialog::fileSelected, this,
                [this](const QString& path) { importCleanupRules(QFile::encodeName(path)); });
        dialog->open();
    });
    connect(save, &QPushButton::clicked, this, [this] {
        auto* dialog = new QFileDialog(this, tr("导出清理规则"));
        dialog->setObjectName(QStringLiteral("dlgExportCleanup"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets .json, so "mine" is saved as "mine.json".
        dialog->setDefaultSuffix(QStringLiteral("json"));
        dialog->selectFile(QLatin1String(StoredRules::cleanupFileName));
        connect(dialog, &QFileDialog::fileSelected, this,
                [this](const QString& path) { exportCleanupRules(QFile::encodeName(path)); });
        dialog->open();
    });
    // Edit and delete need a rule chosen; export needs rules.
    const auto follow = [this, edit, remove, save, selectedRow] {
        edit->setEnabled(selectedRow() >= 0);
        remove->setEnabled(selectedRow() >= 0);
        save->setEnabled(m_cleanup->rowCount() > 0);
    };
    // The selection model comes into being with setModel(), so this connection has to follow it;
    // setting another model later would leave the connection on the old selection.
    connect(tblCleanupRules->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            follow);
    // The number of rules can change without a new selection, as when the first rule is added, and
    // the export button has to follow that too.
    connect(m_cleanup, &CleanupRulesModel::changed, this, follow);
    // Run once by hand, as no signal has come yet to set the buttons' first state.
    follow();

    chkDropRepeatedTitle = new QCheckBox(tr("章节正文的第一行重复标题时删去这一行"), page);
    chkDropRepeatedTitle->setObjectName(QStringLiteral("chkDropRepeatedTitle"));
    // Set before toggled is connected, so showing the stored choice does not call rulesChanged().
    // A toggle sets no changed flag; accept() finds it by comparing the box with the stored value.
    chkDropRepeatedTitle->setChecked(m_rules.dropRepeatedTitle());
    connect(chkDropRepeatedTitle, &QCheckBox::toggled, this, &RulesDialog::rulesChanged);

    lblCleanupNote = note(page, "lblCleanupNote", QString());
    lblCleanupNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stays hidden until tellCleanup() has an import or export to report.
    lblCleanupNote->hide();

    auto* buttons = new QHBoxLayout;
    for (QPushButton* made : {add, edit, remove})
        buttons->addWidget(made);
    buttons->addStretch(1);
    buttons->addWidget(load);
    buttons->addWidget(save);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(intro);
    layout->addWidget(problemNote);
    layout->addWidget(tblCleanupRules, 1);
    layout->addLayout(buttons);
    layout->addWidget(lblCleanupNote);
    layout->addWidget(chkDropRepeatedTitle);
    return page;
}

CleanupRuleDialog* RulesDialog::cleanupRuleDialog() const { return m_ruleDialog; }

// Opens a dialog on a copy of the rule, so a cancel leaves the list alone. Row -1 passes the range
// check and adds a rule; a row past the end is ignored, as is a call while another rule is open.
void RulesDialog::editCleanupRule(int row)
{
    if (m_ruleDialog || row >= m_cleanup->rowCount())
        return;
    ReplaceRule rule;
    if (row >= 0) {
        rule = m_cleanup->rules()[std::size_t(row)];
    } else {
        // A new rule removes text from the lines of the body; the order is the file's.
        rule.isRegex = false;
        rule.order = 0;
    }
    // Held in a QPointer that turns null when the dialog deletes itself after closing, which is
    // what lets the check at the top admit the next edit.
    m_ruleDialog = new CleanupRuleDialog(rule, this);
    m_ruleDialog->setAttribute(Qt::WA_DeleteOnClose);
    // Blocks the rules dialog while the rule is open, so the user cannot delete a row and leave
    // the captured row number pointing at another rule.
    m_ruleDialog->setWindowModality(Qt::WindowModal);
    // accepted is sent before the dialog's deferred deletion, so m_ruleDialog can still be read
    // here. The model's own change signal does the rest: the changed flag, the buttons and the
    // preview.
    connect(m_ruleDialog, &QDialog::accepted, this, [this, row] {
        if (row >= 0)
            m_cleanup->replaceRule(row, m_ruleDialog->rule());
        else
            m_cleanup->addRule(m_ruleDialog->rule());
    });
    m_ruleDialog->open();
}

void RulesDialog::tellCleanup(const QString& text, bool problem)
{
    lblCleanupNote->setText(text);
    // The empty style matters: it takes away the red of an earlier failure when the next message
    // is a success.
    lblCleanupNote->setStyleSheet(problem ? QStringLiteral("color: #a01010;") : QString());
    lblCleanupNote->setVisible(!text.isEmpty());
}

QString RulesDialog::cleanupNote() const
{
    return lblCleanupNote->text();
}

// Reads and checks everything before the first addRule(), so a failure at either step returns
// false with the list unchanged. On success the new rules are in the model only and are stored
// with the rest on OK.
bool RulesDialog::importCleanupRules(const QByteArray& path)
{
    QString error;
    // By its path: a bare name such as "watermarks" is a file here, not the preset.
    const QByteArray named = path.contains('/') ? path : "./" + path;
    std::optional<std::vector<ReplaceRule>> read = ReadReplaceRules(named, error);
    if (read) {
        // The check runs on a copy of the listed rules with the new ones after them, the order
        // they will have once added. The compiled set itself is thrown away.
        std::vector<ReplaceRule> all = m_cleanup->rules();
        all.insert(all.end(), read->begin(), read->end());
        QStringList warnings;
        // Dropping the rules that were read sends a failed compile down the same path as a failed
        // read, with error holding the reason in both cases.
        if (!CleanupRules::compile({all}, error, warnings))
            read.reset();
    }
    if (!read) {
        //: %1 is the file and what is wrong in it, in the program's words.
        tellCleanup(tr("未导入：%1").arg(error), true);
        return false;
    }
    // Moving the rules out empties the elements but not the vector, so read->size() still gives
    // the right count for the message below.
    for (ReplaceRule& rule : *read)
        m_cleanup->addRule(std::move(rule));
    //: %1 how many rules were added, %2 the file they came from.
    tellCleanup(tr("已导入 %1 条规则：%2").arg(read->size()).arg(FileNameText(path)), false);
    return true;
}

// Writes the list as it stands in the dialog, with edits not yet stored. An Exception from
// opening, writing or committing ends in the note and a false result, not in the caller.
bool RulesDialog::exportCleanupRules(const QByteArray& path)
{
    const QByteArray json = ReplaceRulesJson(m_cleanup->rules());
    try {
        SafeFileWriter file(path, FileNameText(path));
        file.write(json.constData(), std::size_t(json.size()));
        // The last step on purpose: the success message and the true result are reached only after
        // the commit has gone through without throwing.
        file.commit();
    } catch (const Exception& failure) {
        tellCleanup(tr("未导出：%1").arg(failure.Message()), true);
        return false;
    }
    //: %1 how many rules were written, %2 the file.
    tellCleanup(tr("已导出 %1 条规则：%2").arg(m_cleanup->rowCount()).arg(FileNameText(path)),
                false);
    return true;
}

// Switching to the tab may already start the first preview through the tab handler, hence the
// running() check. If the tab was showing before, no signal comes and the call here is what starts
// it.
void RulesDialog::showPreview()
{
    tabRules->setCurrentWidget(m_previewPage);
    if (!m_preview->running())
        refreshPreview();
}

// Works on the rules in the dialog, not the stored ones, so edits can be tried before OK. The job
// is asked for anew each time and so reflects the window's list as it is now.
void RulesDialog::refreshPreview()
{
    // Cancels a waiting delayed preview, which would otherwise repeat this one a moment later.
    m_settle->stop();
    MergeJob job = m_takeJob();
    // The job arrives with the window's own heading settings; they are cleared so that the
    // dialog's list, handed over as JSON text, is what it carries.
    job.chapterPattern.clear();
    job.headingRules.clear();
    job.headingRulesText = HeadingRulesJson(m_heading->rules());
    // Each rule was checked as it came in: a set that still fails previews without cleanup.
    QString error;
    QStringList warnings;
    // Named as the stored file will name them, a rule without a name by its place there.
    std::vector<ReplaceRule> cleanup = m_cleanup->rules();
    // Numbers count from 1: the rule at index 2 becomes number 3. The vector is a copy, so the
    // rules in the model keep their own file and number.
    for (std::size_t i = 0; i < cleanup.size(); ++i) {
        cleanup[i].file = QLatin1String(StoredRules::cleanupFileName);
        cleanup[i].number = int(i + 1);
    }
    job.cleanupRules = CleanupRules::compile({std::move(cleanup)}, error, warnings);
    // A set with no rules in it is dropped, so a job with nothing to clean carries a null set,
    // just as one whose rules failed to compile.
    if (job.cleanupRules && job.cleanupRules->empty())
        job.cleanupRules.reset();
    job.dropRepeatedTitle = chkDropRepeatedTitle->isChecked();
    m_preview->start(std::move(job));
    lblPreviewRule->setText(tr("正在读取列表中的文件…"));
    showProgress();
    // Started after showProgress(), which stops the timer if nothing is running. Should the
    // preview end early, the next tick stops it again.
    m_progressTimer->start();
}

// The common end of each change to either list or to the check box. It only restarts the delay, so
// files are not read again for every click.
void RulesDialog::rulesChanged()
{
    // The preview follows the rules while it is in sight.
    if (tabRules && tabRules->currentWidget() == m_previewPage)
        m_settle->start();
}

// Brings the bar, the cancel button and the timer in line with running(). It is safe to call at
// any moment once the preview page's widgets exist, and it stops its own polling when the run is
// over.
void RulesDialog::showProgress()
{
    const bool running = m_preview->running();
    pbPreview->setVisible(running);
    btnPreviewCancel->setVisible(running);
    pbPreview->setValue(m_preview->progress(1000));
    if (!running)
        m_progressTimer->stop();
}

// Turns the result into the text above the tables and then fills both. The tables are filled after
// an error too, so they show what this result holds and not the rows of an earlier run.
void RulesDialog::previewFinished()
{
    showProgress();
    const PreviewResult& result = m_preview->result();
    QStringList lines;
    // An error comes first, since an empty rule name would otherwise be reported as no rule having
    // found a heading.
    if (!result.error.isEmpty()) {
        lines << result.error;
    } else if (result.rule.isEmpty()) {
        lines << tr("没有哪条规则找到标题：每个文件是一章，以文件名为题。");
    } else {
        //: %1 is the rule's name, %2 how many headings it counted in the first %L3 characters,
        //: those less than %L4 characters apart counting as one.
        lines << tr("所用规则：%1（书的前 %L3 字里它找到的最多：%2 个，相隔不到 %L4 字的算一个）")
                     .arg(result.rule)
                     .arg(result.count)
                     .arg(HeadingFinder::sampleCharacters)
                     .arg(HeadingFinder::countedApart);
    }
    // A cut list states its limit instead of a total, because headings.size() then counts only
    // those kept. After an error neither line appears unless the list was cut.
    if (result.cut)
        lines << tr("只列出前 %L1 个标题。").arg(RulesPreview::mostShown);
    else if (result.error.isEmpty())
        lines << tr("全书共 %L1 个标题。").arg(result.headings.size());
    if (!result.skipped.isEmpty())
        //: %1: the listed paths that are no regular files, which a merge leaves out too.
        lines << tr("未读取（不是普通文件）：%1").arg(result.skipped.join(QStringLiteral("、")));
    for (const QString& exceeded : result.exceeded)
        //: %1: a rule, the file and the line where it ran past its time or stack limit.
        lines << tr("规则超出时间或栈的限制：%1").arg(exceeded);
    lblPreviewRule->setText(lines.join(u'\n'));

    // Going through zero rows deletes the old cells and their selection before the new rows are
    // made.
    tblPreviewHeadings->setRowCount(0);
    tblPreviewHeadings->setRowCount(int(result.headings.size()));
    for (int row = 0; row < int(result.headings.size()); ++row) {
        const PreviewHeading& heading = result.headings[std::size_t(row)];
        // Indented by its level, as the contents show it.
        tblPreviewHeadings->setItem(row, 0, cell(QString::number(heading.level)));
        // Two ideographic spaces, each as wide as a Chinese character, for every level below the
        // first: level 1 gets none, level 2 two, level 3 four.
        tblPreviewHeadings->setItem(
            row, 1, cell(QString(2 * (heading.level - 1), u'\u3000') + heading.title));
        tblPreviewHeadings->setItem(row, 2, cell(heading.file));
        tblPreviewHeadings->setItem(row, 3, cell(QString::number(heading.line)));
    }
    tblPreviewChanges->setRowCount(0);
    tblPreviewChanges->setRowCount(int(result.changes.size()));
    for (int row = 0; row < int(result.changes.size()); ++row) {
        const PreviewChange& change = result.changes[std::size_t(row)];
        tblPreviewChanges->setItem(row, 0, cell(change.file));
        tblPreviewChanges->setItem(row, 1, cell(QString::number(change.line)));
        tblPreviewChanges->setItem(row, 2, cell(change.rule));
        tblPreviewChanges->setItem(row, 3, cell(change.before));
        // Nothing left of a line is shown as a deletion, since a blank cell could be taken for
        // missing data.
        tblPreviewChanges->setItem(row, 4,
                                   cell(change.after.isEmpty() ? tr("（删除）") : change.after));
    }
    // With no changed lines the table is hidden and the splitter gives its room to the headings.
    tblPreviewChanges->setVisible(!result.changes.empty());
}

// Stores what needs storing and then closes the dialog whether or not that worked; the caller
// learns of a failure from storeError().
void RulesDialog::accept()
{
    m_preview->cancel();
    m_storeError.clear();
    QStringList errors;
    QString error;
    // An unreadable file is replaced even without an edit, as the note on the heading page
    // announces. Otherwise an untouched list is not written at all.
    if ((m_headingChanged || !m_rules.headingProblem().isEmpty()) &&
        !m_rules.storeHeadingRules(m_heading->rules(), error))
        errors << error;
    // The check box is stored together with the cleanup rules, so a change to it alone writes them
    // too. This runs even if storing the heading rules failed.
    if ((m_cleanupChanged || !m_rules.cleanupProblem().isEmpty() ||
         chkDropRepeatedTitle->isChecked() != m_rules.dropRepeatedTitle()) &&
        !m_rules.storeCleanupRules(m_cleanup->rules(), chkDropRepeatedTitle->isChecked(), error))
        errors << error;
    // Two failures are joined into one text, "first; second"; with none it is empty, which stands
    // for success.
    m_storeError = errors.join(QStringLiteral("; "));
    QDialog::accept();
}

} // namespace txtmerge
