<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="zh_CN">
<context>
    <name>ChapterProblemText</name>
    <message>
        <source>第%1卷第%2章</source>
        <translation>第%1卷第%2章</translation>
    </message>
    <message>
        <source>第%1章</source>
        <translation>第%1章</translation>
    </message>
    <message>
        <source>第%1卷第%2–%3章</source>
        <translation>第%1卷第%2–%3章</translation>
    </message>
    <message>
        <source>第%1–%2章</source>
        <translation>第%1–%2章</translation>
    </message>
    <message>
        <source>顺序错：%1排在%2之后</source>
        <extracomment>%1 is this file&apos;s chapter, %2 that of the file before it in the list.</extracomment>
        <translation>順序錯：%1排在%2之後</translation>
    </message>
    <message>
        <source>重复：%1，与「%2」相同</source>
        <extracomment>%1 is the chapter, %2 the name of the earlier file with the same chapter.</extracomment>
        <translation>重複：%1，與「%2」相同</translation>
    </message>
    <message>
        <source>内容与「%1」相同</source>
        <translation>內容與「%1」相同</translation>
    </message>
    <message>
        <source>无法读取：%1</source>
        <translation>无法讀取：%1</translation>
    </message>
    <message>
        <source>此后缺少%1</source>
        <extracomment>%1 names the chapters that no file has, which would come after this one.</extracomment>
        <translation>此後缺少%1</translation>
    </message>
    <message numerus="yes">
        <source>缺少 %1 章</source>
        <extracomment>%1 is the number of chapters that no file has.</extracomment>
        <translation>
            <numerusform>缺少 %1 章</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>重复 %n 章</source>
        <translation>
            <numerusform>重複 %n 章</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>顺序错 %n 处</source>
        <translation>
            <numerusform>順序錯 %n 處</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>内容相同 %n 对</source>
        <translation>
            <numerusform>內容相同 %n 對</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>无法读取 %n 个文件</source>
        <translation>
            <numerusform>无法讀取 %n 個檔案</numerusform>
        </translation>
    </message>
    <message>
        <source>、</source>
        <extracomment>Between the parts of the chapter check&apos;s summary.</extracomment>
        <translation>、</translation>
    </message>
    <message>
        <source>提示: %1</source>
        <extracomment>The status line&apos;s summary of the chapter check; %1 lists what it found.</extracomment>
        <translation>提示: %1</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>错误</source>
        <translation>錯誤</translation>
    </message>
</context>
<context>
    <name>FileReadingNote</name>
    <message>
        <source>编码: %1</source>
        <translation>編碼: %1</translation>
    </message>
    <message>
        <source>%1 个字节无法以此编码解码，已替换为 �</source>
        <translation>%1 個位元組無法以此編碼解碼，已替換為 �</translation>
    </message>
    <message>
        <source>检测到的编码: %1</source>
        <translation>偵測到的編碼: %1</translation>
    </message>
    <message>
        <source>%1 个字符无法以输出编码保存，已写为 ?</source>
        <translation>%1 個字元無法以輸出編碼儲存，已寫為 ?</translation>
    </message>
</context>
<context>
    <name>txtmerge::FileListPanel</name>
    <message>
        <source>删除所选记录</source>
        <translation>刪除所選記錄</translation>
    </message>
    <message>
        <source>清空全部记录</source>
        <translation>清除全部記錄</translation>
    </message>
    <message>
        <source>添加文件…</source>
        <translation>新增檔案…</translation>
    </message>
    <message>
        <source>添加文件夹…</source>
        <translation>新增資料夾…</translation>
    </message>
    <message>
        <source>按文件名排序</source>
        <translation>依檔名排序</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>序號</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>檔名</translation>
    </message>
    <message>
        <source>文件大小</source>
        <translation>檔案大小</translation>
    </message>
    <message>
        <source>所在路径</source>
        <translation>所在路徑</translation>
    </message>
    <message>
        <source>提示: 只能合并.txt或.rtf文件！</source>
        <translation>提示: 只能合併.txt或.rtf檔案！</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>新增檔案</translation>
    </message>
    <message>
        <source>文本文件 (*.txt *.rtf)</source>
        <translation>文字檔 (*.txt *.rtf)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>所有檔案 (*)</translation>
    </message>
    <message>
        <source>添加文件夹</source>
        <translation>新增資料夾</translation>
    </message>
    <message>
        <source>提示: 无法读取所选文件夹！</source>
        <translation>提示: 無法讀取所選資料夾！</translation>
    </message>
    <message>
        <source>提示: 所选文件夹中没有.txt或.rtf文件！</source>
        <translation>提示: 所選資料夾中沒有.txt或.rtf檔案！</translation>
    </message>
</context>
<context>
    <name>txtmerge::TfrmMain</name>
    <message>
        <source>Tessane txt 文本文件合并工具</source>
        <translation>Tessane txt 文字檔合併工具</translation>
    </message>
    <message>
        <source>步骤1: 拖放框</source>
        <translation>步驟1: 拖放框</translation>
    </message>
    <message>
        <source>请把.txt 或.rtf 文件拖放到下面 （双击打开，拖动第一列排序，右键清空和删除）</source>
        <translation>請把.txt 或.rtf 檔案拖放到下面 （按兩下開啟，拖曳第一欄排序，按右鍵清除和刪除）</translation>
    </message>
    <message>
        <source>前端显示</source>
        <translation>最上層</translation>
    </message>
    <message>
        <source>步骤2: 输出选项</source>
        <translation>步驟2: 輸出選項</translation>
    </message>
    <message>
        <source>在文件内容前加注文件名</source>
        <translation>在檔案內容前加註檔名</translation>
    </message>
    <message>
        <source>在每个文件内容后加空行</source>
        <translation>在每個檔案內容後加空行</translation>
    </message>
    <message>
        <source>步骤3: 文件输出</source>
        <translation>步驟3: 檔案輸出</translation>
    </message>
    <message>
        <source>保存目录:</source>
        <translation>儲存位置:</translation>
    </message>
    <message>
        <source>新文件名:</source>
        <translation>新檔名:</translation>
    </message>
    <message>
        <source>新文件名</source>
        <extracomment>The output&apos;s name the field holds at first.</extracomment>
        <translation>新檔名</translation>
    </message>
    <message>
        <source>提示:</source>
        <translation>提示:</translation>
    </message>
    <message>
        <source>最后一步: 合并</source>
        <translation>最後一步: 合併</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>打开所在文件夹</source>
        <translation>開啟所在資料夾</translation>
    </message>
    <message>
        <source>清除重复内容/清除重复行</source>
        <translation>清除重複內容/清除重複行</translation>
    </message>
    <message>
        <source>编码：</source>
        <translation>編碼：</translation>
    </message>
    <message>
        <source>自动检测</source>
        <translation>自動偵測</translation>
    </message>
    <message>
        <source>如何合并后变成乱码或无内容请尝试修改此编码选项重试</source>
        <translation>如果合併後變成亂碼或沒有內容，請改用其他編碼再試一次</translation>
    </message>
    <message>
        <source>官方网站</source>
        <translation>官方網站</translation>
    </message>
    <message>
        <source>提示: 请选择保存目录！</source>
        <translation>提示: 請選擇儲存位置！</translation>
    </message>
    <message>
        <source>提示: 请输入新文件名 ！</source>
        <translation>提示: 請輸入新檔名！</translation>
    </message>
    <message>
        <source>提示: 只有两个以上的文件才能合并呀！</source>
        <translation>提示: 至少要有兩個檔案才能合併喔！</translation>
    </message>
    <message>
        <source>提示: 合并成功（%1）！</source>
        <extracomment>%1 is the time of day the merge ended.</extracomment>
        <translation>提示: 合併成功（%1）！</translation>
    </message>
    <message>
        <source>提示: 合并已取消！</source>
        <translation>提示: 合併已取消！</translation>
    </message>
    <message>
        <source>选择目录</source>
        <comment>button</comment>
        <translation>瀏覽…</translation>
    </message>
    <message>
        <source>选择目录</source>
        <comment>dialog title</comment>
        <translation>選擇儲存位置</translation>
    </message>
    <message>
        <source>电子书不用此选项：每章有自己的标题，各自另起一页</source>
        <translation>電子書不用此選項：每章有自己的標題，各自另起一頁</translation>
    </message>
    <message>
        <source>不转换</source>
        <translation>不轉換</translation>
    </message>
    <message>
        <source>简体→繁体</source>
        <translation>簡體→繁體</translation>
    </message>
    <message>
        <source>繁体→简体</source>
        <translation>繁體→簡體</translation>
    </message>
    <message>
        <source>简体→繁体（台湾用词）</source>
        <translation>簡體→繁體（台灣用詞）</translation>
    </message>
    <message>
        <source>繁体（台湾）→简体</source>
        <translation>繁體（台灣）→簡體</translation>
    </message>
    <message>
        <source>简体→繁体（香港）</source>
        <translation>簡體→繁體（香港）</translation>
    </message>
    <message>
        <source>繁体（香港）→简体</source>
        <translation>繁體（香港）→簡體</translation>
    </message>
    <message>
        <source>简体→繁体（台湾）</source>
        <translation>簡體→繁體（台灣）</translation>
    </message>
    <message>
        <source>繁体（台湾用词）→简体</source>
        <translation>繁體（台灣用詞）→簡體</translation>
    </message>
    <message>
        <source>繁体→繁体（台湾）</source>
        <translation>繁體→繁體（台灣）</translation>
    </message>
    <message>
        <source>繁体（台湾）→繁体</source>
        <translation>繁體（台灣）→繁體</translation>
    </message>
    <message>
        <source>繁体→繁体（香港）</source>
        <translation>繁體→繁體（香港）</translation>
    </message>
    <message>
        <source>繁体（香港）→繁体</source>
        <translation>繁體（香港）→繁體</translation>
    </message>
    <message>
        <source>繁体→日文新字体</source>
        <translation>繁體→日文新字體</translation>
    </message>
    <message>
        <source>日文新字体→繁体</source>
        <translation>日文新字體→繁體</translation>
    </message>
    <message>
        <source>简繁转换:</source>
        <translation>簡繁轉換:</translation>
    </message>
    <message>
        <source>未使用封面 %1：%2</source>
        <extracomment>%1 is a cover image&apos;s path, %2 why it was not used (&quot;Not a regular file&quot;).</extracomment>
        <translation>未使用封面 %1：%2</translation>
    </message>
</context>
</TS>
