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
</context>
</TS>
