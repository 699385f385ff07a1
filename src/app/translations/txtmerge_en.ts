<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>ChapterProblemText</name>
    <message>
        <source>第%1卷第%2章</source>
        <translation>volume %1, chapter %2</translation>
    </message>
    <message>
        <source>第%1章</source>
        <translation>chapter %1</translation>
    </message>
    <message>
        <source>第%1卷第%2–%3章</source>
        <translation>volume %1, chapters %2–%3</translation>
    </message>
    <message>
        <source>第%1–%2章</source>
        <translation>chapters %1–%2</translation>
    </message>
    <message>
        <source>顺序错：%1排在%2之后</source>
        <extracomment>%1 is this file&apos;s chapter, %2 that of the file before it in the list.</extracomment>
        <translation>Out of order: %1 after %2</translation>
    </message>
    <message>
        <source>重复：%1，与「%2」相同</source>
        <extracomment>%1 is the chapter, %2 the name of the earlier file with the same chapter.</extracomment>
        <translation>Repeated: %1, as in “%2”</translation>
    </message>
    <message>
        <source>内容与「%1」相同</source>
        <translation>Same text as “%1”</translation>
    </message>
    <message>
        <source>无法读取：%1</source>
        <translation>Cannot be read: %1</translation>
    </message>
    <message>
        <source>此后缺少%1</source>
        <extracomment>%1 names the chapters that no file has, which would come after this one.</extracomment>
        <translation>Missing after this file: %1</translation>
    </message>
    <message numerus="yes">
        <source>缺少 %1 章</source>
        <extracomment>%1 is the number of chapters that no file has.</extracomment>
        <translation>
            <numerusform>%1 missing</numerusform>
            <numerusform>%1 missing</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>重复 %n 章</source>
        <translation>
            <numerusform>%n repeated</numerusform>
            <numerusform>%n repeated</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>顺序错 %n 处</source>
        <translation>
            <numerusform>%n out of order</numerusform>
            <numerusform>%n out of order</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>内容相同 %n 对</source>
        <translation>
            <numerusform>%n pair with equal text</numerusform>
            <numerusform>%n pairs with equal text</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>无法读取 %n 个文件</source>
        <translation>
            <numerusform>%n file unreadable</numerusform>
            <numerusform>%n files unreadable</numerusform>
        </translation>
    </message>
    <message>
        <source>、</source>
        <extracomment>Between the parts of the chapter check&apos;s summary.</extracomment>
        <translation>, </translation>
    </message>
    <message>
        <source>提示: %1</source>
        <extracomment>The status line&apos;s summary of the chapter check; %1 lists what it found.</extracomment>
        <translation>Chapters: %1</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>FileReadingNote</name>
    <message>
        <source>编码: %1</source>
        <translation>Encoding: %1</translation>
    </message>
    <message>
        <source>%1 个字节无法以此编码解码，已替换为 �</source>
        <translation>%1 bytes could not be decoded in this encoding and were replaced with �</translation>
    </message>
    <message>
        <source>检测到的编码: %1</source>
        <translation>Detected encoding: %1</translation>
    </message>
    <message>
        <source>%1 个字符无法以输出编码保存，已写为 ?</source>
        <translation>%1 characters cannot be held by the output encoding and were written as ?</translation>
    </message>
</context>
<context>
    <name>txtmerge::BookOptionsDialog</name>
    <message>
        <source>书籍选项</source>
        <translation>Book Options</translation>
    </message>
    <message>
        <source>书名：</source>
        <translation>Title:</translation>
    </message>
    <message>
        <source>作者：</source>
        <translation>Author:</translation>
    </message>
    <message>
        <source>取自新文件名（如「《书名》作者：某某」），改动只用于这个文件名</source>
        <translation>From the new file&apos;s name; a change is kept for this name only</translation>
    </message>
    <message>
        <source>封面</source>
        <translation>Cover</translation>
    </message>
    <message>
        <source>首个文件旁的 cover.jpg 或 cover.png，没有则生成</source>
        <translation>cover.jpg or cover.png beside the first file, else made</translation>
    </message>
    <message>
        <source>用书名和作者生成</source>
        <translation>Made from the title and author</translation>
    </message>
    <message>
        <source>图片：</source>
        <translation>Image:</translation>
    </message>
    <message>
        <source>选择…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>版式</source>
        <translation>Layout</translation>
    </message>
    <message>
        <source>竖排（从上到下，从右到左）</source>
        <translation>Vertical (top to bottom, right to left)</translation>
    </message>
    <message>
        <source> 字</source>
        <extracomment>The unit of an indent or a spacing: the width (height) of one character, an em.</extracomment>
        <translation> em</translation>
    </message>
    <message>
        <source>按语言</source>
        <translation>By language</translation>
    </message>
    <message>
        <source>默认（1.6）</source>
        <extracomment>A line&apos;s height in times the font&apos;s size.</extracomment>
        <translation>Default (1.6)</translation>
    </message>
    <message>
        <source> 倍</source>
        <translation> ×</translation>
    </message>
    <message>
        <source>按语言（中日文两端对齐）</source>
        <translation>By language (justified for CJK)</translation>
    </message>
    <message>
        <source>两端对齐</source>
        <translation>Justified</translation>
    </message>
    <message>
        <source>左对齐</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>居中</source>
        <translation>Centered</translation>
    </message>
    <message>
        <source>右对齐</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>段落间的空行作为场景分隔（否则删去）</source>
        <translation>Blank lines between paragraphs as scene breaks (else dropped)</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>（字体集中的第几款，从 0 起）</source>
        <extracomment>The face of a font collection (.ttc), counted from 0.</extracomment>
        <translation>(the face in a collection, from 0)</translation>
    </message>
    <message>
        <source>首行缩进：</source>
        <translation>First-line indent:</translation>
    </message>
    <message>
        <source>段落间距：</source>
        <translation>Paragraph spacing:</translation>
    </message>
    <message>
        <source>行高：</source>
        <translation>Line height:</translation>
    </message>
    <message>
        <source>正文对齐：</source>
        <translation>Text alignment:</translation>
    </message>
    <message>
        <source>标题对齐：</source>
        <translation>Heading alignment:</translation>
    </message>
    <message>
        <source>样式表：</source>
        <translation>Stylesheet:</translation>
    </message>
    <message>
        <source>字体：</source>
        <translation>Font:</translation>
    </message>
    <message>
        <source>字体序号：</source>
        <translation>Font face:</translation>
    </message>
    <message>
        <source>分册</source>
        <translation>Series</translation>
    </message>
    <message>
        <source>全书一册</source>
        <translation>One book</translation>
    </message>
    <message>
        <source>每卷一册</source>
        <translation>A book per volume</translation>
    </message>
    <message>
        <source>每</source>
        <extracomment>Before a number of chapters: &quot;每 [10] 章一册&quot;, &quot;A book every [10] chapters&quot;.</extracomment>
        <translation>A book every</translation>
    </message>
    <message>
        <source>章一册</source>
        <extracomment>After a number of chapters: &quot;每 [10] 章一册&quot;, &quot;A book every [10] chapters&quot;.</extracomment>
        <translation>chapters</translation>
    </message>
    <message>
        <source>选择封面图片</source>
        <translation>Choose a Cover Image</translation>
    </message>
    <message>
        <source>JPEG 或 PNG 图片 (*.jpg *.jpeg *.png)</source>
        <translation>JPEG or PNG images (*.jpg *.jpeg *.png)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>选择样式表</source>
        <translation>Choose a Stylesheet</translation>
    </message>
    <message>
        <source>样式表 (*.css)</source>
        <translation>Stylesheets (*.css)</translation>
    </message>
    <message>
        <source>选择字体</source>
        <translation>Choose a Font</translation>
    </message>
    <message>
        <source>字体 (*.ttf *.otf *.ttc *.otc)</source>
        <translation>Fonts (*.ttf *.otf *.ttc *.otc)</translation>
    </message>
    <message>
        <source>请选择图片</source>
        <translation>Choose an image</translation>
    </message>
    <message>
        <source>无法使用 %1：%2</source>
        <translation>%1 cannot be used: %2</translation>
    </message>
    <message>
        <source>首个文件旁的 %1</source>
        <translation>%1 beside the first file</translation>
    </message>
    <message>
        <source>生成的封面</source>
        <translation>A made cover</translation>
    </message>
    <message>
        <source>未使用 %1</source>
        <translation>Not used: %1</translation>
    </message>
    <message>
        <source>无法使用：%1</source>
        <translation>Cannot be used: %1</translation>
    </message>
</context>
<context>
    <name>txtmerge::CleanupRuleDialog</name>
    <message>
        <source>清理规则</source>
        <translation>Cleanup rule</translation>
    </message>
    <message>
        <source>留空则删除找到的文字</source>
        <translation>Empty: what is found is deleted</translation>
    </message>
    <message>
        <source>正则表达式</source>
        <translation>Regular expression</translation>
    </message>
    <message>
        <source>用于标题</source>
        <translation>Headings</translation>
    </message>
    <message>
        <source>用于正文</source>
        <translation>Body</translation>
    </message>
    <message>
        <source>启用</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>名称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>分组：</source>
        <translation>Group:</translation>
    </message>
    <message>
        <source>查找：</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>替换为：</source>
        <translation>Replace with:</translation>
    </message>
</context>
<context>
    <name>txtmerge::CleanupRulesModel</name>
    <message>
        <source>标题与正文</source>
        <translation>Headings and body</translation>
    </message>
    <message>
        <source>标题</source>
        <translation>Headings</translation>
    </message>
    <message>
        <source>正文</source>
        <translation>Body</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>正则表达式</source>
        <translation>Regular expression</translation>
    </message>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>（删除）</source>
        <translation>(deleted)</translation>
    </message>
    <message>
        <source>启用 / 名称</source>
        <translation>On / Name</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>替换为</source>
        <translation>Replace with</translation>
    </message>
    <message>
        <source>范围</source>
        <translation>Applies to</translation>
    </message>
</context>
<context>
    <name>txtmerge::FileListPanel</name>
    <message>
        <source>删除所选记录</source>
        <translation>Delete Selected Row</translation>
    </message>
    <message>
        <source>清空全部记录</source>
        <translation>Clear the List</translation>
    </message>
    <message>
        <source>添加文件…</source>
        <translation>Add Files…</translation>
    </message>
    <message>
        <source>添加文件夹…</source>
        <translation>Add Folder…</translation>
    </message>
    <message>
        <source>按文件名排序</source>
        <translation>Sort by File Name</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>File Name</translation>
    </message>
    <message>
        <source>文件大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>所在路径</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>提示: 只能合并.txt或.rtf文件！</source>
        <translation>Only .txt and .rtf files can be merged.</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>Add Files</translation>
    </message>
    <message>
        <source>文本文件 (*.txt *.rtf)</source>
        <translation>Text files (*.txt *.rtf)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>添加文件夹</source>
        <translation>Add Folder</translation>
    </message>
    <message>
        <source>提示: 无法读取所选文件夹！</source>
        <translation>The chosen folder cannot be read.</translation>
    </message>
    <message>
        <source>提示: 所选文件夹中没有.txt或.rtf文件！</source>
        <translation>The chosen folder has no .txt or .rtf files.</translation>
    </message>
</context>
<context>
    <name>txtmerge::HeadingRulesModel</name>
    <message>
        <source>卷</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>节</source>
        <translation>Section</translation>
    </message>
    <message>
        <source>章</source>
        <translation>Chapter</translation>
    </message>
    <message>
        <source>启用 / 名称</source>
        <translation>On / Name</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>示例</source>
        <translation>Examples</translation>
    </message>
</context>
<context>
    <name>txtmerge::RulesDialog</name>
    <message>
        <source>章节与清理规则</source>
        <translation>Chapter and Cleanup Rules</translation>
    </message>
    <message>
        <source>章节标题</source>
        <translation>Headings</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>合并成电子书时，启用的规则中在书的前 %L1 字里找到标题最多的一条用于全书；类型是标题在目录中的层级：卷下有章，章下有节。</source>
        <translation>For a book, the enabled rule that finds the most headings in its first %L1 characters is used for all of it; the kind is a heading&apos;s level in the contents: volumes hold chapters, chapters hold sections.</translation>
    </message>
    <message>
        <source>%1
无法读取，现用内置规则；按确定保存时，原文件改名为 %2 留存。</source>
        <extracomment>%1 is the stored file&apos;s name and why it cannot be read; %2 where it goes on OK.</extracomment>
        <translation>%1
cannot be read: the built-in rules are used; on OK the rules are saved and the file is kept as %2.</translation>
    </message>
    <message>
        <source>没有存放设置的文件夹：规则只用于这次运行。</source>
        <translation>There is no folder for the settings: the rules last for this run only.</translation>
    </message>
    <message>
        <source>恢复内置规则</source>
        <translation>Restore Built-in Rules</translation>
    </message>
    <message>
        <source>重新预览</source>
        <translation>Preview Again</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>预览已取消。</source>
        <translation>The preview was cancelled.</translation>
    </message>
    <message>
        <source>层级</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>标题</source>
        <translation>Heading</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>行</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>正在读取列表中的文件…</source>
        <translation>Reading the listed files…</translation>
    </message>
    <message>
        <source>没有哪条规则找到标题：每个文件是一章，以文件名为题。</source>
        <translation>No rule finds a heading: each file is a chapter, titled by its name.</translation>
    </message>
    <message>
        <source>所用规则：%1（书的前 %L3 字里它找到的最多：%2 个，相隔不到 %L4 字的算一个）</source>
        <extracomment>%1 is the rule&apos;s name, %2 how many headings it counted in the first %L3 characters, those less than %L4 characters apart counting as one.</extracomment>
        <translation>Rule used: %1 (it finds the most in the book&apos;s first %L3 characters: %2, those less than %L4 apart counted once)</translation>
    </message>
    <message>
        <source>只列出前 %L1 个标题。</source>
        <translation>Only the first %L1 headings are listed.</translation>
    </message>
    <message>
        <source>全书共 %L1 个标题。</source>
        <translation>%L1 headings in the book.</translation>
    </message>
    <message>
        <source>未读取（不是普通文件）：%1</source>
        <extracomment>%1: the listed paths that are no regular files, which a merge leaves out too.</extracomment>
        <translation>Not read (not a regular file): %1</translation>
    </message>
    <message>
        <source>规则超出时间或栈的限制：%1</source>
        <extracomment>%1: a rule, the file and the line where it ran past its time or stack limit.</extracomment>
        <translation>A rule ran past its time or stack limit: %1</translation>
    </message>
    <message>
        <source>清理</source>
        <translation>Cleanup</translation>
    </message>
    <message>
        <source>列表中的文件按这些规则会分出的章节、清理会改的行，合并之前先看：不合并，也不写文件。</source>
        <translation>The chapters these rules find in the listed files and the lines the cleanup changes, before the merge: nothing is merged or written.</translation>
    </message>
    <message>
        <source>清理规则</source>
        <translation>Cleanup rule</translation>
    </message>
    <message>
        <source>原文</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>改为</source>
        <translation>After</translation>
    </message>
    <message>
        <source>合并成电子书时，启用的规则依次删去或改写每一行中找到的文字，在转换、去重和找标题之前；查找时不分全角半角，文本规则也不计空格。删空的行不留空行。规则文件与阅读 App 的净化规则（JSON）相同。</source>
        <translation>In a book, the enabled rules in turn delete or rewrite what they find in each line, before the conversion, the removal of repeats and the headings; full- and half-width forms match alike, and text rules ignore spaces. A line left empty leaves no blank line. The files are those of legado&apos;s replace rules (JSON).</translation>
    </message>
    <message>
        <source>%1
无法使用，现不清理；按确定保存时，原文件改名为 %2 留存。</source>
        <extracomment>%1 is the stored file&apos;s name and why it cannot be used; %2 where it goes on OK.</extracomment>
        <translation>%1
cannot be used: nothing is cleaned for now. On OK the file is kept as %2.</translation>
    </message>
    <message>
        <source>添加…</source>
        <translation>Add…</translation>
    </message>
    <message>
        <source>修改…</source>
        <translation>Edit…</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>导入…</source>
        <translation>Import…</translation>
    </message>
    <message>
        <source>导出…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>导入清理规则</source>
        <translation>Import cleanup rules</translation>
    </message>
    <message>
        <source>规则文件 (*.json *.txt)</source>
        <translation>Rules files (*.json *.txt)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>导出清理规则</source>
        <translation>Export cleanup rules</translation>
    </message>
    <message>
        <source>章节正文的第一行重复标题时删去这一行</source>
        <translation>Drop a chapter&apos;s first line when it repeats the title</translation>
    </message>
    <message>
        <source>未导入：%1</source>
        <extracomment>%1 is the file and what is wrong in it, in the program&apos;s words.</extracomment>
        <translation>Not imported: %1</translation>
    </message>
    <message>
        <source>已导入 %1 条规则：%2</source>
        <extracomment>%1 how many rules were added, %2 the file they came from.</extracomment>
        <translation>%1 rules imported: %2</translation>
    </message>
    <message>
        <source>未导出：%1</source>
        <translation>Not exported: %1</translation>
    </message>
    <message>
        <source>已导出 %1 条规则：%2</source>
        <extracomment>%1 how many rules were written, %2 the file.</extracomment>
        <translation>%1 rules exported: %2</translation>
    </message>
    <message>
        <source>（删除）</source>
        <translation>(deleted)</translation>
    </message>
</context>
<context>
    <name>txtmerge::TfrmMain</name>
    <message>
        <source>Tessane txt 文本文件合并工具</source>
        <translation>Tessane txt Text File Merger</translation>
    </message>
    <message>
        <source>步骤1: 拖放框</source>
        <translation>Step 1: Files to merge</translation>
    </message>
    <message>
        <source>请把.txt 或.rtf 文件拖放到下面 （双击打开，拖动第一列排序，右键清空和删除）</source>
        <translation>Drop .txt/.rtf files below (double-click opens, drag No. sorts, right-click for menu)</translation>
    </message>
    <message>
        <source>前端显示</source>
        <translation>On top</translation>
    </message>
    <message>
        <source>步骤2: 输出选项</source>
        <translation>Step 2: Options</translation>
    </message>
    <message>
        <source>在文件内容前加注文件名</source>
        <translation>Add file name before each file</translation>
    </message>
    <message>
        <source>在每个文件内容后加空行</source>
        <translation>Add blank line after each file</translation>
    </message>
    <message>
        <source>步骤3: 文件输出</source>
        <translation>Step 3: Output file</translation>
    </message>
    <message>
        <source>保存目录:</source>
        <translation>Folder:</translation>
    </message>
    <message>
        <source>新文件名:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>新文件名</source>
        <extracomment>The output&apos;s name the field holds at first.</extracomment>
        <translation>merged</translation>
    </message>
    <message>
        <source>提示:</source>
        <translation>Ready.</translation>
    </message>
    <message>
        <source>最后一步: 合并</source>
        <translation>Merge</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>打开所在文件夹</source>
        <translation>Show in Folder</translation>
    </message>
    <message>
        <source>清除重复内容/清除重复行</source>
        <translation>Remove repeated lines</translation>
    </message>
    <message>
        <source>编码：</source>
        <translation>Encoding:</translation>
    </message>
    <message>
        <source>自动检测</source>
        <translation>Auto-detect</translation>
    </message>
    <message>
        <source>如何合并后变成乱码或无内容请尝试修改此编码选项重试</source>
        <translation>If the merged file is garbled or empty, try another encoding.</translation>
    </message>
    <message>
        <source>官方网站</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>提示: 请选择保存目录！</source>
        <translation>Choose a folder to save in.</translation>
    </message>
    <message>
        <source>提示: 请输入新文件名 ！</source>
        <translation>Enter a name for the new file.</translation>
    </message>
    <message>
        <source>提示: 只有两个以上的文件才能合并呀！</source>
        <translation>Add at least two files to merge.</translation>
    </message>
    <message>
        <source>提示: 合并成功（%1）！</source>
        <extracomment>%1 is the time of day the merge ended.</extracomment>
        <translation>Merged successfully (%1).</translation>
    </message>
    <message>
        <source>提示: 合并已取消！</source>
        <translation>Merge canceled.</translation>
    </message>
    <message>
        <source>选择目录</source>
        <comment>button</comment>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>选择目录</source>
        <comment>dialog title</comment>
        <translation>Choose the Output Folder</translation>
    </message>
    <message>
        <source>电子书不用此选项：每章有自己的标题，各自另起一页</source>
        <translation>A book does not use this option: each chapter has its own title and starts a page</translation>
    </message>
    <message>
        <source>不转换</source>
        <translation>None</translation>
    </message>
    <message>
        <source>简体→繁体</source>
        <translation>Simp. → Trad.</translation>
    </message>
    <message>
        <source>繁体→简体</source>
        <translation>Trad. → Simp.</translation>
    </message>
    <message>
        <source>简体→繁体（台湾用词）</source>
        <translation>Simp. → TW idiom</translation>
    </message>
    <message>
        <source>繁体（台湾）→简体</source>
        <translation>Taiwan → Simp.</translation>
    </message>
    <message>
        <source>简体→繁体（香港）</source>
        <translation>Simp. → Hong Kong</translation>
    </message>
    <message>
        <source>繁体（香港）→简体</source>
        <translation>Hong Kong → Simp.</translation>
    </message>
    <message>
        <source>简体→繁体（台湾）</source>
        <translation>Simp. → Taiwan</translation>
    </message>
    <message>
        <source>繁体（台湾用词）→简体</source>
        <translation>TW idiom → Simp.</translation>
    </message>
    <message>
        <source>繁体→繁体（台湾）</source>
        <translation>Trad. → Taiwan</translation>
    </message>
    <message>
        <source>繁体（台湾）→繁体</source>
        <translation>Taiwan → Trad.</translation>
    </message>
    <message>
        <source>繁体→繁体（香港）</source>
        <translation>Trad. → Hong Kong</translation>
    </message>
    <message>
        <source>繁体（香港）→繁体</source>
        <translation>Hong Kong → Trad.</translation>
    </message>
    <message>
        <source>繁体→日文新字体</source>
        <translation>Trad. → Japanese</translation>
    </message>
    <message>
        <source>日文新字体→繁体</source>
        <translation>Japanese → Trad.</translation>
    </message>
    <message>
        <source>简繁转换:</source>
        <translation>Chinese script:</translation>
    </message>
    <message>
        <source>未使用封面 %1：%2</source>
        <extracomment>%1 is a cover image&apos;s path, %2 why it was not used (&quot;Not a regular file&quot;).</extracomment>
        <translation>Cover %1 not used: %2</translation>
    </message>
    <message>
        <source>章节与清理规则…</source>
        <translation>Chapter and Cleanup Rules…</translation>
    </message>
    <message>
        <source>书籍选项与章节规则</source>
        <extracomment>The button beside the extension list, as assistive technology names it.</extracomment>
        <translation>Book options and chapter rules</translation>
    </message>
    <message>
        <source>提示: 规则未能保存（%1），只用于这次运行</source>
        <extracomment>%1 is why the rules could not be stored.</extracomment>
        <translation>The rules could not be saved (%1); they last for this run only.</translation>
    </message>
    <message>
        <source>书籍选项…</source>
        <translation>Book Options…</translation>
    </message>
    <message>
        <source>提示: 无法读取规则 %1，现用内置规则</source>
        <extracomment>%1 is the rules file&apos;s name and why it cannot be read.</extracomment>
        <translation>The rules %1 cannot be read; the built-in rules are used.</translation>
    </message>
</context>
</TS>
