#include "RulesDialog.h"

#include "HeadingRulesModel.h"
#include "rules/HeadingFinder.h"
#include "rules/HeadingRulesFile.h"
#include "RulesPreview.h"
#include "StoredRules.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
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

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override
    {
        auto* kinds = new QComboBox(parent);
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
        kinds->setCurrentIndex(kinds->findData(index.data(Qt::EditRole)));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentData(), Qt::EditRole);
    }
};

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
    made->setAutoDefault(false);
    return made;
}

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

RulesDialog::RulesDialog(StoredRules& rules, std::function<MergeJob()> takeJob, QWidget* parent)
    : QDialog(parent), m_rules(rules), m_takeJob(std::move(takeJob)),
      m_heading(new HeadingRulesModel(this)), m_preview(new RulesPreview(this)),
      m_progressTimer(new QTimer(this)), m_settle(new QTimer(this))
{
    setObjectName(QStringLiteral("dlgRules"));
    setWindowTitle(tr("章节与清理规则"));
    m_heading->setRules(rules.headingRules());

    tabRules = new QTabWidget(this);
    tabRules->setObjectName(QStringLiteral("tabRules"));
    tabRules->addTab(makeHeadingPage(), tr("章节标题"));
    m_previewPage = makePreviewPage();
    tabRules->addTab(m_previewPage, tr("预览"));
    connect(tabRules, &QTabWidget::currentChanged, this, [this] {
        if (tabRules->currentWidget() == m_previewPage && !m_preview->running() &&
            lblPreviewRule->text().isEmpty())
            refreshPreview();
    });

    bbxRules = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bbxRules->setObjectName(QStringLiteral("bbxRules"));
    connect(bbxRules, &QDialogButtonBox::accepted, this, &RulesDialog::accept);
    connect(bbxRules, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabRules);
    layout->addWidget(bbxRules);

    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, &RulesDialog::showProgress);
    m_settle->setSingleShot(true);
    m_settle->setInterval(300);
    connect(m_settle, &QTimer::timeout, this, &RulesDialog::refreshPreview);
    connect(m_heading, &HeadingRulesModel::changed, this, &RulesDialog::rulesChanged);
    connect(m_preview, &RulesPreview::finished, this, &RulesDialog::previewFinished);
    m_changed = false; // the rules as stored, so far
    // Room for the examples and the headings' titles; the layouts give the least it needs.
    const int line = fontMetrics().height();
    resize(line * 48, line * 32);
}

RulesDialog::~RulesDialog() = default;

QWidget* RulesDialog::makeHeadingPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pageHeadingRules"));
    auto* intro =
        note(page, "lblHeadingIntro",
             tr("合并成电子书时，启用的规则中在书的前 %L1 字里找到标题最多的一条用于全书；"
                "类型是标题在目录中的层级：卷下有章，章下有节。")
                 .arg(HeadingFinder::sampleCharacters));
    QString problem;
    if (!m_rules.problem().isEmpty())
        //: %1 is the stored file's name and why it cannot be read; %2 where it goes on OK.
        problem = tr("%1\n无法读取，现用内置规则；按确定保存时，原文件改名为 %2 留存。")
                      .arg(m_rules.problem(), QLatin1String(StoredRules::damagedHeadingFileName));
    else if (m_rules.folder().isEmpty())
        problem = tr("没有存放设置的文件夹：规则只用于这次运行。");
    auto* problemNote = note(page, "lblRulesProblem", problem);
    problemNote->setStyleSheet(QStringLiteral("color: #a01010;"));
    problemNote->setVisible(!problem.isEmpty());

    tblHeadingRules = new QTableView(page);
    tblHeadingRules->setObjectName(QStringLiteral("tblHeadingRules"));
    tblHeadingRules->setModel(m_heading);
    tblHeadingRules->setItemDelegateForColumn(HeadingRulesModel::KindColumn,
                                              new KindDelegate(tblHeadingRules));
    tblHeadingRules->setEditTriggers(QAbstractItemView::AllEditTriggers);
    tblHeadingRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblHeadingRules->verticalHeader()->hide();
    QHeaderView* header = tblHeadingRules->horizontalHeader();
    header->setSectionResizeMode(HeadingRulesModel::NameColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(HeadingRulesModel::KindColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(HeadingRulesModel::ExampleColumn, QHeaderView::Stretch);

    QPushButton* defaults = button(page, "btnHeadingDefaults", tr("恢复内置规则"));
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

QWidget* RulesDialog::makePreviewPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pagePreview"));
    auto* intro =
        note(page, "lblPreviewIntro",
             tr("列表中的文件按这些规则会分出的章节，合并之前先看：不合并，也不写文件。"));
    btnPreview = button(page, "btnPreview", tr("重新预览"));
    btnPreviewCancel = button(page, "btnPreviewCancel", tr("取消"));
    pbPreview = new QProgressBar(page);
    pbPreview->setObjectName(QStringLiteral("pbPreview"));
    pbPreview->setRange(0, 1000);
    connect(btnPreview, &QPushButton::clicked, this, &RulesDialog::refreshPreview);
    connect(btnPreviewCancel, &QPushButton::clicked, this, [this] {
        m_preview->cancel();
        showProgress();
        lblPreviewRule->setText(tr("预览已取消。"));
    });
    auto* controls = new QHBoxLayout;
    controls->addWidget(btnPreview);
    controls->addWidget(pbPreview, 1);
    controls->addWidget(btnPreviewCancel);

    lblPreviewRule = note(page, "lblPreviewRule", QString());
    lblPreviewRule->setTextInteractionFlags(Qt::TextSelectableByMouse);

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

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(intro);
    layout->addLayout(controls);
    layout->addWidget(lblPreviewRule);
    layout->addWidget(tblPreviewHeadings, 1);
    showProgress();
    return page;
}

void RulesDialog::showPreview()
{
    tabRules->setCurrentWidget(m_previewPage);
    if (!m_preview->running())
        refreshPreview();
}

void RulesDialog::refreshPreview()
{
    m_settle->stop();
    MergeJob job = m_takeJob();
    job.chapterPattern.clear();
    job.headingRules.clear();
    job.headingRulesText = HeadingRulesJson(m_heading->rules());
    m_preview->start(std::move(job));
    lblPreviewRule->setText(tr("正在读取列表中的文件…"));
    showProgress();
    m_progressTimer->start();
}

void RulesDialog::rulesChanged()
{
    m_changed = true;
    // The preview follows the rules while it is in sight.
    if (tabRules && tabRules->currentWidget() == m_previewPage)
        m_settle->start();
}

void RulesDialog::showProgress()
{
    const bool running = m_preview->running();
    pbPreview->setVisible(running);
    btnPreviewCancel->setVisible(running);
    pbPreview->setValue(m_preview->progress(1000));
    if (!running)
        m_progressTimer->stop();
}

void RulesDialog::previewFinished()
{
    showProgress();
    const PreviewResult& result = m_preview->result();
    QStringList lines;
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

    tblPreviewHeadings->setRowCount(0);
    tblPreviewHeadings->setRowCount(int(result.headings.size()));
    for (int row = 0; row < int(result.headings.size()); ++row) {
        const PreviewHeading& heading = result.headings[std::size_t(row)];
        // Indented by its level, as the contents show it.
        tblPreviewHeadings->setItem(row, 0, cell(QString::number(heading.level)));
        tblPreviewHeadings->setItem(
            row, 1, cell(QString(2 * (heading.level - 1), u'\u3000') + heading.title));
        tblPreviewHeadings->setItem(row, 2, cell(heading.file));
        tblPreviewHeadings->setItem(row, 3, cell(QString::number(heading.line)));
    }
}

void RulesDialog::accept()
{
    m_preview->cancel();
    m_storeError.clear();
    if (m_changed || !m_rules.problem().isEmpty()) {
        QString error;
        if (!m_rules.storeHeadingRules(m_heading->rules(), error))
            m_storeError = error;
    }
    QDialog::accept();
}

} // namespace txtmerge
