/*
 * Shows a BookOptions in controls, lets the user change it and gives the result back through
 * options(). Paths are kept as bytes in members, while the fields beside them show only readable
 * text. Two background tasks draw the cover preview and try the stylesheet and font. Each hands
 * its result back to the window's thread, where it sets one flag, and Ok is enabled while both
 * flags are true. Controls must all exist before setOptions() runs, because the signals it sets
 * off read them through options().
 */
#include "BookOptionsDialog.h"

#include "base/NativePath.h"
#include "BesideTask.h"
#include "book/BookFont.h"
#include "book/BookStylesheet.h"
#include "CoverPreview.h"
#include "text/FileNameText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace txtmerge {

namespace {

// A spin box's least value stands for "not chosen": the book's language decides.
QDoubleSpinBox* measureBox(QWidget* parent, const char* name, LayoutBounds bounds, double step,
                           const QString& unchosen, const QString& suffix)
{
    // The range starts one step below the least real value, and Qt shows the special text at that
    // minimum. For the indent, with bounds 0 to 10 and step 0.5, the minimum is -0.5: one step
    // down from 0 reaches "not chosen", while 0 itself remains a value to choose.
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(2);
    box->setSingleStep(step);
    box->setRange(bounds.least - step, bounds.most);
    box->setSpecialValueText(unchosen);
    box->setSuffix(suffix);
    return box;
}

std::optional<double> measureOf(const QDoubleSpinBox* box)
{
    // The box at its minimum means no choice, the state setMeasure puts it in for an empty
    // optional.
    if (box->value() <= box->minimum())
        return std::nullopt;
    return box->value();
}

void setMeasure(QDoubleSpinBox* box, const std::optional<double>& measure)
{
    box->setValue(measure ? *measure : box->minimum());
}

QLineEdit* pathField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    // Read-only because the text is a display form of the path; the bytes that are used stay in a
    // member of the dialog and change through the buttons.
    field->setReadOnly(true);
    return field;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default, so Enter could open a file chooser instead of
    // pressing Ok.
    made->setAutoDefault(false);
    return made;
}

// Returns the control with its own type, so that it can be made, named and assigned or added to a
// layout in one expression.
template <class Control> Control* named(Control* control, const char* name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace

// The cover and the files have a task each because a BesideTask drops the result of older work
// when newer work is asked for: with one shared task, a font check would discard a preview still
// being drawn. setOptions() comes last, as it fills the controls and starts the first preview and
// check.
BookOptionsDialog::BookOptionsDialog(const BookOptions& options, const QString& outputName,
                                     const QByteArray& firstFile, QWidget* parent)
    : QDialog(parent), m_outputName(outputName), m_firstFile(firstFile),
      m_coverTask(new BesideTask("book-cover", this)),
      m_fileTask(new BesideTask("book-files", this)), m_coverTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("dlgBookOptions"));
    setWindowTitle(tr("书籍选项"));
    m_coverTimer->setSingleShot(true);
    m_coverTimer->setInterval(300);
    connect(m_coverTimer, &QTimer::timeout, this, &BookOptionsDialog::showCover);
    makeControls();
    setOptions(options);
}

// The tasks are children of the dialog, so Qt deletes them with it, and their destructors wait for
// threads still running. Closing the dialog can therefore take as long as the work under way.
BookOptionsDialog::~BookOptionsDialog() = default;

void BookOptionsDialog::makeControls()
{
    // Qt's default Tab order follows the order in which widgets are made, so moving a block here
    // also moves its place in keyboard navigation.
    auto* names = new QFormLayout;
    edtTitle = named(new QLineEdit(this), "edtTitle");
    edtAuthor = named(new QLineEdit(this), "edtAuthor");
    names->addRow(named(new QLabel(tr("书名："), this), "lblTitle"), edtTitle);
    names->addRow(named(new QLabel(tr("作者："), this), "lblAuthor"), edtAuthor);
    auto* note = named(
        new QLabel(tr("取自新文件名（如「《书名》作者：某某」），改动只用于这个文件名"), this),
        "lblNamesNote");
    note->setWordWrap(true);
    names->addRow(QString(), note);

    auto* middle = new QHBoxLayout;
    middle->addWidget(makeCover(), 1);
    middle->addWidget(makeLayout(), 1);

    bbxBook = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                             QDialogButtonBox::RestoreDefaults,
                                         this),
                    "bbxBook");
    connect(bbxBook, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(bbxBook, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(bbxBook->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            &BookOptionsDialog::restoreDefaults);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(names);
    layout->addLayout(middle);
    layout->addWidget(makeSplit());
    layout->addWidget(bbxBook);

    // Each edit restarts the single-shot timer, so the cover is redrawn once typing pauses: keys
    // at 0 and 200 ms give one preview at 500 ms. textEdited is not sent for setText(), so filling
    // the fields from setOptions() starts no timer.
    for (QLineEdit* field : {edtTitle, edtAuthor})
        connect(field, &QLineEdit::textEdited, m_coverTimer, qOverload<>(&QTimer::start));
}

QWidget* BookOptionsDialog::makeCover()
{
    auto* group = named(new QGroupBox(tr("封面"), this), "grpCover");
    rbCoverFound =
        named(new QRadioButton(tr("首个文件旁的 cover.jpg 或 cover.png，没有则生成"), group),
              "rbCoverFound");
    rbCoverMade = named(new QRadioButton(tr("用书名和作者生成"), group), "rbCoverMade");
    rbCoverImage = named(new QRadioButton(tr("图片："), group), "rbCoverImage");
    // A change of choice toggles two buttons, the one switched off and the one switched on;
    // reacting to the latter alone starts one preview instead of two.
    for (QRadioButton* choice : {rbCoverFound, rbCoverMade, rbCoverImage})
        connect(choice, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                showCover();
        });
    edtCoverImage = pathField(group, "edtCoverImage");
    QPushButton* choose = button(group, "btnCoverImage", tr("选择…"));
    connect(choose, &QPushButton::clicked, this, &BookOptionsDialog::chooseCoverImage);

    // A printed novel's proportions, as tall as nine lines of text.
    const int height = fontMetrics().height() * 9;
    lblCoverPreview = named(new QLabel(group), "lblCoverPreview");
    // Multiplying before dividing keeps the integer arithmetic from losing the ratio: a font
    // height of 20 gives a height of 180 and a width of 120. The size is fixed so that showCover()
    // can use it before the dialog is laid out, and so that a new picture does not move the
    // controls.
    lblCoverPreview->setFixedSize(height * 2 / 3, height);
    lblCoverPreview->setAlignment(Qt::AlignCenter);
    lblCoverPreview->setFrameShape(QFrame::StyledPanel);
    lblCoverNote = named(new QLabel(group), "lblCoverNote");
    lblCoverNote->setWordWrap(true);
    lblCoverNote->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The fixed width makes long notes wrap under the preview instead of widening its column.
    lblCoverNote->setFixedWidth(lblCoverPreview->width() + fontMetrics().averageCharWidth() * 6);

    auto* image = new QHBoxLayout;
    image->addWidget(edtCoverImage, 1);
    image->addWidget(choose);
    auto* choices = new QVBoxLayout;
    choices->addWidget(rbCoverFound);
    choices->addWidget(rbCoverMade);
    choices->addWidget(rbCoverImage);
    choices->addLayout(image);
    choices->addStretch(1);
    auto* preview = new QVBoxLayout;
    preview->addWidget(lblCoverPreview, 0, Qt::AlignHCenter);
    preview->addWidget(lblCoverNote);
    preview->addStretch(1);
    auto* layout = new QHBoxLayout(group);
    layout->addLayout(choices, 1);
    layout->addLayout(preview);
    // The radio buttons wrap no text: the longest sets the group's width.
    return group;
}

QWidget* BookOptionsDialog::makeLayout()
{
    auto* group = named(new QGroupBox(tr("版式"), this), "grpLayout");
    chkVertical = named(new QCheckBox(tr("竖排（从上到下，从右到左）"), group), "chkVertical");
    //: The unit of an indent or a spacing: the width (height) of one character, an em.
    const QString em = tr(" 字");
    spnIndent = measureBox(group, "spnIndent", indentBounds, 0.5, tr("按语言"), em);
    spnParagraphSpacing =
        measureBox(group, "spnParagraphSpacing", spacingBounds, 0.1, tr("按语言"), em);
    //: A line's height in times the font's size.
    spnLineHeight =
        measureBox(group, "spnLineHeight", lineHeightBounds, 0.1, tr("默认（1.6）"), tr(" 倍"));
    cbbTextAlign = named(new QComboBox(group), "cbbTextAlign");
    // The item data -1 stands for an alignment not chosen, and options() takes any value from 0 up
    // as a TextAlign. The heading box gets no such item, because the heading's alignment is not
    // optional.
    cbbTextAlign->addItem(tr("按语言（中日文两端对齐）"), -1);
    cbbHeadingAlign = named(new QComboBox(group), "cbbHeadingAlign");
    // QT_TR_NOOP only marks the texts for translation; the lookup happens at tr(text) in the loop.
    const std::pair<TextAlign, const char*> aligns[] = {
        {TextAlign::Justify, QT_TR_NOOP("两端对齐")},
        {TextAlign::Left, QT_TR_NOOP("左对齐")},
        {TextAlign::Center, QT_TR_NOOP("居中")},
        {TextAlign::Right, QT_TR_NOOP("右对齐")},
    };
    for (const auto& [align, text] : aligns) {
        cbbTextAlign->addItem(tr(text), int(align));
        cbbHeadingAlign->addItem(tr(text), int(align));
    }
    chkSceneBreaks =
        named(new QCheckBox(tr("段落间的空行作为场景分隔（否则删去）"), group), "chkSceneBreaks");

    edtCss = pathField(group, "edtCss");
    QPushButton* chooseCss = button(group, "btnCss", tr("选择…"));
    QPushButton* clearCss = button(group, "btnCssClear", tr("清除"));
    connect(chooseCss, &QPushButton::clicked, this, &BookOptionsDialog::chooseStylesheet);
    // An empty path means no file: the field goes blank and checkFiles() skips the read, so a
    // complaint about the old file disappears.
    connect(clearCss, &QPushButton::clicked, this, [this] { setStylesheetFile({}); });
    edtFont = pathField(group, "edtFont");
    QPushButton* chooseFont = button(group, "btnFont", tr("选择…"));
    QPushButton* clearFont = button(group, "btnFontClear", tr("清除"));
    connect(chooseFont, &QPushButton::clicked, this, &BookOptionsDialog::chooseFont);
    connect(clearFont, &QPushButton::clicked, this, [this] { setFontFile({}); });
    spnFontIndex = named(new QSpinBox(group), "spnFontIndex");
    spnFontIndex->setRange(0, int(mostFontFace));
    // The same font file can be usable at one index and not at another, so each change of the
    // number repeats the check.
    connect(spnFontIndex, &QSpinBox::valueChanged, this, &BookOptionsDialog::checkFiles);
    lblFileCheck = named(new QLabel(group), "lblFileCheck");
    lblFileCheck->setWordWrap(true);
    lblFileCheck->setStyleSheet(QStringLiteral("color: #a01010;"));
    lblFileCheck->hide();

    auto* css = new QHBoxLayout;
    css->addWidget(edtCss, 1);
    css->addWidget(chooseCss);
    css->addWidget(clearCss);
    auto* font = new QHBoxLayout;
    font->addWidget(edtFont, 1);
    font->addWidget(chooseFont);
    font->addWidget(clearFont);
    auto* face = new QHBoxLayout;
    face->addWidget(spnFontIndex);
    //: The face of a font collection (.ttc), counted from 0.
    face->addWidget(
        named(new QLabel(tr("（字体集中的第几款，从 0 起）"), group), "lblFontIndexNote"), 1);

    auto* form = new QFormLayout(group);
    form->addRow(chkVertical);
    form->addRow(named(new QLabel(tr("首行缩进："), group), "lblIndent"), spnIndent);
    form->addRow(named(new QLabel(tr("段落间距："), group), "lblParagraphSpacing"),
                 spnParagraphSpacing);
    form->addRow(named(new QLabel(tr("行高："), group), "lblLineHeight"), spnLineHeight);
    form->addRow(named(new QLabel(tr("正文对齐："), group), "lblTextAlign"), cbbTextAlign);
    form->addRow(named(new QLabel(tr("标题对齐："), group), "lblHeadingAlign"), cbbHeadingAlign);
    form->addRow(chkSceneBreaks);
    form->addRow(named(new QLabel(tr("样式表："), group), "lblCss"), css);
    form->addRow(named(new QLabel(tr("字体："), group), "lblFont"), font);
    form->addRow(named(new QLabel(tr("字体序号："), group), "lblFontIndex"), face);
    form->addRow(lblFileCheck);
    return group;
}

QWidget* BookOptionsDialog::makeSplit()
{
    auto* group = named(new QGroupBox(tr("分册"), this), "grpSplit");
    rbSplitNone = named(new QRadioButton(tr("全书一册"), group), "rbSplitNone");
    rbSplitVolumes = named(new QRadioButton(tr("每卷一册"), group), "rbSplitVolumes");
    //: Before a number of chapters: "每 [10] 章一册", "A book every [10] chapters".
    rbSplitChapters = named(new QRadioButton(tr("每"), group), "rbSplitChapters");
    spnSplitChapters = named(new QSpinBox(group), "spnSplitChapters");
    // The range is set before the signal is connected: raising the minimum to 1 moves the box from
    // its initial 0 and sends valueChanged, which would otherwise select splitting by chapters.
    spnSplitChapters->setRange(1, int(mostSplitChapters));
    // Changing the number selects the choice it belongs to. setOptions() has to allow for this
    // when it sets the number itself.
    connect(spnSplitChapters, &QSpinBox::valueChanged, rbSplitChapters,
            [this] { rbSplitChapters->setChecked(true); });
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(rbSplitNone);
    layout->addSpacing(fontMetrics().averageCharWidth() * 3);
    layout->addWidget(rbSplitVolumes);
    layout->addSpacing(fontMetrics().averageCharWidth() * 3);
    layout->addWidget(rbSplitChapters);
    layout->addWidget(spnSplitChapters);
    //: After a number of chapters: "每 [10] 章一册", "A book every [10] chapters".
    layout->addWidget(named(new QLabel(tr("章一册"), group), "lblSplitChapters"));
    layout->addStretch(1);
    return group;
}

BookOptions BookOptionsDialog::options() const
{
    BookOptions options;
    const TitleAndAuthor named = TitleAndAuthorOfName(m_outputName);
    // Names equal to those the output name gives are not stored as the user's, so namedFor stays
    // empty and BookNamesOf() goes on deriving them from the output name. Changing either field
    // stores both, tied to this output name.
    if (edtTitle->text() != named.title || edtAuthor->text() != named.author) {
        options.title = edtTitle->text();
        options.author = edtAuthor->text();
        options.namedFor = m_outputName;
    }
    // The image choice with no path yet falls through to Found, so the options never ask for an
    // image without naming one.
    options.cover = rbCoverImage->isChecked() && !m_coverImage.isEmpty() ? BookOptions::Cover::Image
                    : rbCoverMade->isChecked()                           ? BookOptions::Cover::Made
                                               : BookOptions::Cover::Found;
    // The path is kept whichever cover is chosen, so switching back to the image later does not
    // mean choosing the file again.
    options.coverImage = m_coverImage;
    options.vertical = chkVertical->isChecked();
    options.layout.firstLineIndent = measureOf(spnIndent);
    options.layout.paragraphSpacing = measureOf(spnParagraphSpacing);
    options.layout.lineHeight = measureOf(spnLineHeight);
    // -1, the item for "by language", leaves textAlign empty.
    if (const int align = cbbTextAlign->currentData().toInt(); align >= 0)
        options.layout.textAlign = TextAlign(align);
    options.layout.headingAlign = TextAlign(cbbHeadingAlign->currentData().toInt());
    options.layout.sceneBreaks = chkSceneBreaks->isChecked();
    options.stylesheet = m_stylesheet;
    options.font = m_font;
    options.fontFace = unsigned(spnFontIndex->value());
    options.split = rbSplitVolumes->isChecked()    ? MergeJob::Split::Volumes
                    : rbSplitChapters->isChecked() ? MergeJob::Split::Chapters
                                                   : MergeJob::Split::None;
    options.splitChapters = unsigned(spnSplitChapters->value());
    return options;
}

// Members are set before the controls whose signals read them: a cover button that becomes checked
// starts showCover() at once, and a changed font index starts checkFiles(). Such early runs may
// see half-filled controls, which does no harm, as the calls at the end start newer work and the
// older results are dropped.
void BookOptionsDialog::setOptions(const BookOptions& options)
{
    const TitleAndAuthor names = BookNamesOf(options, m_outputName);
    edtTitle->setText(names.title);
    edtAuthor->setText(names.author);
    m_coverImage = options.coverImage;
    edtCoverImage->setText(FileNameText(m_coverImage));
    (options.cover == BookOptions::Cover::Image  ? rbCoverImage
     : options.cover == BookOptions::Cover::Made ? rbCoverMade
                                                 : rbCoverFound)
        ->setChecked(true);
    chkVertical->setChecked(options.vertical);
    setMeasure(spnIndent, options.layout.firstLineIndent);
    setMeasure(spnParagraphSpacing, options.layout.paragraphSpacing);
    setMeasure(spnLineHeight, options.layout.lineHeight);
    // An empty alignment looks up -1, the data of the "by language" item.
    cbbTextAlign->setCurrentIndex(
        cbbTextAlign->findData(options.layout.textAlign ? int(*options.layout.textAlign) : -1));
    cbbHeadingAlign->setCurrentIndex(cbbHeadingAlign->findData(int(options.layout.headingAlign)));
    chkSceneBreaks->setChecked(options.layout.sceneBreaks);
    m_stylesheet = options.stylesheet;
    edtCss->setText(FileNameText(m_stylesheet));
    m_font = options.font;
    edtFont->setText(FileNameText(m_font));
    spnFontIndex->setValue(int(options.fontFace));
    // The number goes in before the split buttons: a changed value checks rbSplitChapters, and the
    // line after it then sets the choice really stored. In the other order, Volumes with a new
    // number would end up as Chapters.
    spnSplitChapters->setValue(int(options.splitChapters));
    (options.split == MergeJob::Split::Volumes    ? rbSplitVolumes
     : options.split == MergeJob::Split::Chapters ? rbSplitChapters
                                                  : rbSplitNone)
        ->setChecked(true);
    // Called outright because the signals come only with a change: if the same button stays
    // checked while the title or the image path differs, nothing else would redraw the preview.
    showCover();
    checkFiles();
}

void BookOptionsDialog::restoreDefaults()
{
    // Default options carry no namedFor, so the title and author go back to what the output name
    // gives, and the paths are emptied.
    setOptions(BookOptions());
}

void BookOptionsDialog::setCoverImage(const QByteArray& path)
{
    m_coverImage = path;
    edtCoverImage->setText(FileNameText(path));
    // Checking the button sends toggled, which calls showCover(). If it is already checked no
    // signal comes, so the other branch calls it directly. An empty path leaves the choice of
    // cover as it was.
    if (!path.isEmpty() && !rbCoverImage->isChecked())
        rbCoverImage->setChecked(true); // draws the preview
    else
        showCover();
}

void BookOptionsDialog::setStylesheetFile(const QByteArray& path)
{
    m_stylesheet = path;
    edtCss->setText(FileNameText(path));
    checkFiles();
}

void BookOptionsDialog::setFontFile(const QByteArray& path)
{
    m_font = path;
    edtFont->setText(FileNameText(path));
    checkFiles();
}

bool BookOptionsDialog::idle() const
{
    // The timer counts too: between a key press and the redraw it leads to, no thread is running,
    // yet the preview is already out of date.
    return !m_coverTask->busy() && !m_fileTask->busy() && !m_coverTimer->isActive();
}

std::optional<QByteArray> BookOptionsDialog::chooseFile(const QString& title, const QString& kinds)
{
    // Qt separates name filters by ";;", so the caller's kinds come first and are the ones
    // preselected, with all files as the second choice.
    const QString chosen = QFileDialog::getOpenFileName(
        this, title, QString(), kinds + QStringLiteral(";;") + tr("所有文件 (*)"));
    // A cancelled dialog gives nullopt, which the callers tell apart from a path and answer by
    // leaving the current file in place.
    if (chosen.isEmpty())
        return std::nullopt;
    return ExistingNativePath(chosen);
}

void BookOptionsDialog::chooseCoverImage()
{
    if (const auto path =
            chooseFile(tr("选择封面图片"), tr("JPEG 或 PNG 图片 (*.jpg *.jpeg *.png)")))
        setCoverImage(*path);
}

void BookOptionsDialog::chooseStylesheet()
{
    if (const auto path = chooseFile(tr("选择样式表"), tr("样式表 (*.css)")))
        setStylesheetFile(*path);
}

void BookOptionsDialog::chooseFont()
{
    if (const auto path = chooseFile(tr("选择字体"), tr("字体 (*.ttf *.otf *.ttc *.otc)")))
        setFontFile(*path);
}

void BookOptionsDialog::showCover()
{
    // This preview already takes in the latest title and author, so a redraw still waiting on the
    // timer would only repeat it.
    m_coverTimer->stop();
    const BookOptions chosen = options();
    // Built from the controls where options() would hide something. With the image button checked
    // and no path, options() says Found, but the preview must ask for an image; and options()
    // leaves the title empty when it equals the output name's, while a made cover needs its text.
    const CoverPreviewRequest request{.cover = rbCoverImage->isChecked() ? BookOptions::Cover::Image
                                                                         : chosen.cover,
                                      .image = m_coverImage,
                                      .firstFile = m_firstFile,
                                      .title = edtTitle->text(),
                                      .author = edtAuthor->text()};
    const QSize size = lblCoverPreview->size();
    // The outer function runs on the worker thread and works on copies alone; "this" is merely
    // passed on to the returned function, which runs on the window's thread. The picture travels
    // as a QImage and becomes a QPixmap there, since pixmaps belong to the GUI thread.
    m_coverTask->run([this, request, size]() -> std::function<void()> {
        CoverPreviewImage preview = PreviewCover(request, size);
        return [this, request, preview = std::move(preview)] {
            lblCoverPreview->setPixmap(QPixmap::fromImage(preview.image));
            // The first case that fits gives the main note, so a missing choice is reported ahead
            // of a read error, and an error ahead of the cover's origin. Images passed over are
            // then listed, one a line.
            QStringList notes;
            if (preview.source == BookOptions::Cover::Image && request.image.isEmpty())
                notes << tr("请选择图片");
            else if (!preview.error.isEmpty())
                //: %1 is an image's name, %2 why it cannot be a cover ("Not a JPEG or PNG image").
                notes << tr("无法使用 %1：%2").arg(preview.file, preview.error);
            else if (preview.source == BookOptions::Cover::Found)
                //: %1 is the image's name, cover.jpg or cover.png.
                notes << tr("首个文件旁的 %1").arg(preview.file);
            else if (preview.source == BookOptions::Cover::Made)
                notes << tr("生成的封面");
            for (const QString& refused : preview.refused)
                notes << tr("未使用 %1").arg(refused);
            lblCoverNote->setText(notes.join(u'\n'));
            // Only a chosen image that gave no picture blocks Ok; with a found or made cover the
            // flag is true even if the preview is empty.
            m_coverUsable = preview.source != BookOptions::Cover::Image || !preview.image.isNull();
            updateAcceptable();
        };
    });
}

void BookOptionsDialog::checkFiles()
{
    // Copied here because the check runs on another thread while the user may already be choosing
    // other files.
    const QByteArray stylesheet = m_stylesheet;
    const QByteArray font = m_font;
    const unsigned face = unsigned(spnFontIndex->value());
    // The index has a meaning only for a font file. It keeps its value while disabled, so a font
    // chosen later is checked with that index.
    spnFontIndex->setEnabled(!font.isEmpty());
    m_fileTask->run([this, stylesheet, font, face]() -> std::function<void()> {
        // Both files are tried even if the first fails, so one message can name both. An empty
        // path is no problem: the test before each read skips it.
        QStringList problems;
        QString error;
        if (!stylesheet.isEmpty() && !ReadStylesheet(stylesheet, error))
            problems << FileNameText(NativeFileName(stylesheet)) + QStringLiteral(": ") + error;
        if (!font.isEmpty() && !ReadBookFont(font, face, error))
            problems << FileNameText(NativeFileName(font)) + QStringLiteral(": ") + error;
        return [this, problems] {
            lblFileCheck->setText(problems.isEmpty()
                                      ? QString()
                                      //: %1: each file that cannot be used, with the reason.
                                      : tr("无法使用：%1").arg(problems.join(u'\n')));
            lblFileCheck->setVisible(!problems.isEmpty());
            m_filesUsable = problems.isEmpty();
            updateAcceptable();
        };
    });
}

void BookOptionsDialog::updateAcceptable()
{
    // Each flag is written by one task's result and both results end here, so they may arrive in
    // either order: a good cover does not enable Ok while the font is still known to be unusable.
    bbxBook->button(QDialogButtonBox::Ok)->setEnabled(m_coverUsable && m_filesUsable);
}

} // namespace txtmerge
