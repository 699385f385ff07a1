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
    <name>txtmerge::BookOptionsDialog</name>
    <message>
        <source>书籍选项</source>
        <translation>書籍選項</translation>
    </message>
    <message>
        <source>书名：</source>
        <translation>書名：</translation>
    </message>
    <message>
        <source>作者：</source>
        <translation>作者：</translation>
    </message>
    <message>
        <source>取自新文件名（如「《书名》作者：某某」），改动只用于这个文件名</source>
        <translation>取自新檔名（如「《書名》作者：某某」），改動只用於這個檔名</translation>
    </message>
    <message>
        <source>封面</source>
        <translation>封面</translation>
    </message>
    <message>
        <source>首个文件旁的 cover.jpg 或 cover.png，没有则生成</source>
        <translation>首個檔案旁的 cover.jpg 或 cover.png，沒有則產生</translation>
    </message>
    <message>
        <source>用书名和作者生成</source>
        <translation>用書名和作者產生</translation>
    </message>
    <message>
        <source>图片：</source>
        <translation>圖片：</translation>
    </message>
    <message>
        <source>选择…</source>
        <translation>選擇…</translation>
    </message>
    <message>
        <source>版式</source>
        <translation>版面</translation>
    </message>
    <message>
        <source>竖排（从上到下，从右到左）</source>
        <translation>直排（從上到下，從右到左）</translation>
    </message>
    <message>
        <source> 字</source>
        <extracomment>The unit of an indent or a spacing: the width (height) of one character, an em.</extracomment>
        <translation> 字</translation>
    </message>
    <message>
        <source>按语言</source>
        <translation>依語言</translation>
    </message>
    <message>
        <source>默认（1.6）</source>
        <extracomment>A line&apos;s height in times the font&apos;s size.</extracomment>
        <translation>預設（1.6）</translation>
    </message>
    <message>
        <source> 倍</source>
        <translation> 倍</translation>
    </message>
    <message>
        <source>按语言（中日文两端对齐）</source>
        <translation>依語言（中日文左右對齊）</translation>
    </message>
    <message>
        <source>两端对齐</source>
        <translation>左右對齊</translation>
    </message>
    <message>
        <source>左对齐</source>
        <translation>靠左</translation>
    </message>
    <message>
        <source>居中</source>
        <translation>置中</translation>
    </message>
    <message>
        <source>右对齐</source>
        <translation>靠右</translation>
    </message>
    <message>
        <source>段落间的空行作为场景分隔（否则删去）</source>
        <translation>段落間的空行作為場景分隔（否則刪去）</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>（字体集中的第几款，从 0 起）</source>
        <extracomment>The face of a font collection (.ttc), counted from 0.</extracomment>
        <translation>（字型集中的第幾款，從 0 起）</translation>
    </message>
    <message>
        <source>首行缩进：</source>
        <translation>首行縮排：</translation>
    </message>
    <message>
        <source>段落间距：</source>
        <translation>段落間距：</translation>
    </message>
    <message>
        <source>行高：</source>
        <translation>行高：</translation>
    </message>
    <message>
        <source>正文对齐：</source>
        <translation>內文對齊：</translation>
    </message>
    <message>
        <source>标题对齐：</source>
        <translation>標題對齊：</translation>
    </message>
    <message>
        <source>样式表：</source>
        <translation>樣式表：</translation>
    </message>
    <message>
        <source>字体：</source>
        <translation>字型：</translation>
    </message>
    <message>
        <source>字体序号：</source>
        <translation>字型序號：</translation>
    </message>
    <message>
        <source>分册</source>
        <translation>分冊</translation>
    </message>
    <message>
        <source>全书一册</source>
        <translation>全書一冊</translation>
    </message>
    <message>
        <source>每卷一册</source>
        <translation>每卷一冊</translation>
    </message>
    <message>
        <source>每</source>
        <extracomment>Before a number of chapters: &quot;每 [10] 章一册&quot;, &quot;A book every [10] chapters&quot;.</extracomment>
        <translation>每</translation>
    </message>
    <message>
        <source>章一册</source>
        <extracomment>After a number of chapters: &quot;每 [10] 章一册&quot;, &quot;A book every [10] chapters&quot;.</extracomment>
        <translation>章一冊</translation>
    </message>
    <message>
        <source>选择封面图片</source>
        <translation>選擇封面圖片</translation>
    </message>
    <message>
        <source>JPEG 或 PNG 图片 (*.jpg *.jpeg *.png)</source>
        <translation>JPEG 或 PNG 圖片 (*.jpg *.jpeg *.png)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>所有檔案 (*)</translation>
    </message>
    <message>
        <source>选择样式表</source>
        <translation>選擇樣式表</translation>
    </message>
    <message>
        <source>样式表 (*.css)</source>
        <translation>樣式表 (*.css)</translation>
    </message>
    <message>
        <source>选择字体</source>
        <translation>選擇字型</translation>
    </message>
    <message>
        <source>字体 (*.ttf *.otf *.ttc *.otc)</source>
        <translation>字型 (*.ttf *.otf *.ttc *.otc)</translation>
    </message>
    <message>
        <source>请选择图片</source>
        <translation>請選擇圖片</translation>
    </message>
    <message>
        <source>无法使用 %1：%2</source>
        <translation>無法使用 %1：%2</translation>
    </message>
    <message>
        <source>首个文件旁的 %1</source>
        <translation>首個檔案旁的 %1</translation>
    </message>
    <message>
        <source>生成的封面</source>
        <translation>產生的封面</translation>
    </message>
    <message>
        <source>未使用 %1</source>
        <translation>未使用 %1</translation>
    </message>
    <message>
        <source>无法使用：%1</source>
        <translation>無法使用：%1</translation>
    </message>
</context>
<context>
    <name>txtmerge::CleanupRuleDialog</name>
    <message>
        <source>清理规则</source>
        <translation>清理規則</translation>
    </message>
    <message>
        <source>留空则删除找到的文字</source>
        <translation>留空則刪除找到的文字</translation>
    </message>
    <message>
        <source>正则表达式</source>
        <translation>正規表示式</translation>
    </message>
    <message>
        <source>用于标题</source>
        <translation>用於標題</translation>
    </message>
    <message>
        <source>用于正文</source>
        <translation>用於正文</translation>
    </message>
    <message>
        <source>启用</source>
        <translation>啟用</translation>
    </message>
    <message>
        <source>名称：</source>
        <translation>名稱：</translation>
    </message>
    <message>
        <source>分组：</source>
        <translation>分組：</translation>
    </message>
    <message>
        <source>查找：</source>
        <translation>尋找：</translation>
    </message>
    <message>
        <source>替换为：</source>
        <translation>取代為：</translation>
    </message>
</context>
<context>
    <name>txtmerge::CleanupRulesModel</name>
    <message>
        <source>标题与正文</source>
        <translation>標題與正文</translation>
    </message>
    <message>
        <source>标题</source>
        <translation>標題</translation>
    </message>
    <message>
        <source>正文</source>
        <translation>正文</translation>
    </message>
    <message>
        <source>无</source>
        <translation>無</translation>
    </message>
    <message>
        <source>正则表达式</source>
        <translation>正規表示式</translation>
    </message>
    <message>
        <source>文本</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>（删除）</source>
        <translation>（刪除）</translation>
    </message>
    <message>
        <source>启用 / 名称</source>
        <translation>啟用 / 名稱</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>尋找</translation>
    </message>
    <message>
        <source>替换为</source>
        <translation>取代為</translation>
    </message>
    <message>
        <source>范围</source>
        <translation>範圍</translation>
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
    <name>txtmerge::HeadingRulesModel</name>
    <message>
        <source>卷</source>
        <translation>卷</translation>
    </message>
    <message>
        <source>节</source>
        <translation>節</translation>
    </message>
    <message>
        <source>章</source>
        <translation>章</translation>
    </message>
    <message>
        <source>启用 / 名称</source>
        <translation>啟用 / 名稱</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>類型</translation>
    </message>
    <message>
        <source>示例</source>
        <translation>範例</translation>
    </message>
</context>
<context>
    <name>txtmerge::RulesDialog</name>
    <message>
        <source>章节与清理规则</source>
        <translation>章節與清理規則</translation>
    </message>
    <message>
        <source>章节标题</source>
        <translation>章節標題</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>預覽</translation>
    </message>
    <message>
        <source>合并成电子书时，启用的规则中在书的前 %L1 字里找到标题最多的一条用于全书；类型是标题在目录中的层级：卷下有章，章下有节。</source>
        <translation>合併成電子書時，啟用的規則中在書的前 %L1 字裡找到標題最多的一條用於全書；類型是標題在目錄中的層級：卷下有章，章下有節。</translation>
    </message>
    <message>
        <source>%1
无法读取，现用内置规则；按确定保存时，原文件改名为 %2 留存。</source>
        <extracomment>%1 is the stored file&apos;s name and why it cannot be read; %2 where it goes on OK.</extracomment>
        <translation>%1
無法讀取，現用內建規則；按確定儲存時，原檔案改名為 %2 留存。</translation>
    </message>
    <message>
        <source>没有存放设置的文件夹：规则只用于这次运行。</source>
        <translation>沒有存放設定的資料夾：規則只用於這次執行。</translation>
    </message>
    <message>
        <source>恢复内置规则</source>
        <translation>還原內建規則</translation>
    </message>
    <message>
        <source>重新预览</source>
        <translation>重新預覽</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>预览已取消。</source>
        <translation>預覽已取消。</translation>
    </message>
    <message>
        <source>层级</source>
        <translation>層級</translation>
    </message>
    <message>
        <source>标题</source>
        <translation>標題</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>檔案</translation>
    </message>
    <message>
        <source>行</source>
        <translation>行</translation>
    </message>
    <message>
        <source>正在读取列表中的文件…</source>
        <translation>正在讀取清單中的檔案…</translation>
    </message>
    <message>
        <source>没有哪条规则找到标题：每个文件是一章，以文件名为题。</source>
        <translation>沒有哪條規則找到標題：每個檔案是一章，以檔名為題。</translation>
    </message>
    <message>
        <source>所用规则：%1（书的前 %L3 字里它找到的最多：%2 个，相隔不到 %L4 字的算一个）</source>
        <extracomment>%1 is the rule&apos;s name, %2 how many headings it counted in the first %L3 characters, those less than %L4 characters apart counting as one.</extracomment>
        <translation>所用規則：%1（書的前 %L3 字裡它找到的最多：%2 個，相隔不到 %L4 字的算一個）</translation>
    </message>
    <message>
        <source>只列出前 %L1 个标题。</source>
        <translation>只列出前 %L1 個標題。</translation>
    </message>
    <message>
        <source>全书共 %L1 个标题。</source>
        <translation>全書共 %L1 個標題。</translation>
    </message>
    <message>
        <source>未读取（不是普通文件）：%1</source>
        <extracomment>%1: the listed paths that are no regular files, which a merge leaves out too.</extracomment>
        <translation>未讀取（不是一般檔案）：%1</translation>
    </message>
    <message>
        <source>规则超出时间或栈的限制：%1</source>
        <extracomment>%1: a rule, the file and the line where it ran past its time or stack limit.</extracomment>
        <translation>規則超出時間或堆疊的限制：%1</translation>
    </message>
    <message>
        <source>清理</source>
        <translation>清理</translation>
    </message>
    <message>
        <source>列表中的文件按这些规则会分出的章节、清理会改的行，合并之前先看：不合并，也不写文件。</source>
        <translation>清單中的檔案依這些規則會分出的章節、清理會改的行，合併之前先看：不合併，也不寫檔案。</translation>
    </message>
    <message>
        <source>清理规则</source>
        <translation>清理規則</translation>
    </message>
    <message>
        <source>原文</source>
        <translation>原文</translation>
    </message>
    <message>
        <source>改为</source>
        <translation>改為</translation>
    </message>
    <message>
        <source>合并成电子书时，启用的规则依次删去或改写每一行中找到的文字，在转换、去重和找标题之前；查找时不分全角半角，文本规则也不计空格。删空的行不留空行。规则文件与阅读 App 的净化规则（JSON）相同。</source>
        <translation>合併成電子書時，啟用的規則依次刪去或改寫每一行中找到的文字，在轉換、去重和找標題之前；尋找時不分全形半形，文字規則也不計空格。刪空的行不留空行。規則檔案與閱讀 App 的淨化規則（JSON）相同。</translation>
    </message>
    <message>
        <source>%1
无法使用，现不清理；按确定保存时，原文件改名为 %2 留存。</source>
        <extracomment>%1 is the stored file&apos;s name and why it cannot be used; %2 where it goes on OK.</extracomment>
        <translation>%1
無法使用，現不清理；按確定儲存時，原檔案改名為 %2 留存。</translation>
    </message>
    <message>
        <source>添加…</source>
        <translation>新增…</translation>
    </message>
    <message>
        <source>修改…</source>
        <translation>修改…</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>导入…</source>
        <translation>匯入…</translation>
    </message>
    <message>
        <source>导出…</source>
        <translation>匯出…</translation>
    </message>
    <message>
        <source>导入清理规则</source>
        <translation>匯入清理規則</translation>
    </message>
    <message>
        <source>规则文件 (*.json *.txt)</source>
        <translation>規則檔案 (*.json *.txt)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>所有檔案 (*)</translation>
    </message>
    <message>
        <source>导出清理规则</source>
        <translation>匯出清理規則</translation>
    </message>
    <message>
        <source>章节正文的第一行重复标题时删去这一行</source>
        <translation>章節正文的第一行重複標題時刪去這一行</translation>
    </message>
    <message>
        <source>未导入：%1</source>
        <extracomment>%1 is the file and what is wrong in it, in the program&apos;s words.</extracomment>
        <translation>未匯入：%1</translation>
    </message>
    <message>
        <source>已导入 %1 条规则：%2</source>
        <extracomment>%1 how many rules were added, %2 the file they came from.</extracomment>
        <translation>已匯入 %1 條規則：%2</translation>
    </message>
    <message>
        <source>未导出：%1</source>
        <translation>未匯出：%1</translation>
    </message>
    <message>
        <source>已导出 %1 条规则：%2</source>
        <extracomment>%1 how many rules were written, %2 the file.</extracomment>
        <translation>已匯出 %1 條規則：%2</translation>
    </message>
    <message>
        <source>（删除）</source>
        <translation>（刪除）</translation>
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
    <message>
        <source>章节与清理规则…</source>
        <translation>章節與清理規則…</translation>
    </message>
    <message>
        <source>书籍选项与章节规则</source>
        <extracomment>The button beside the extension list, as assistive technology names it.</extracomment>
        <translation>書籍選項與章節規則</translation>
    </message>
    <message>
        <source>提示: 规则未能保存（%1），只用于这次运行</source>
        <extracomment>%1 is why the rules could not be stored.</extracomment>
        <translation>提示: 規則未能儲存（%1），只用於這次執行</translation>
    </message>
    <message>
        <source>书籍选项…</source>
        <translation>書籍選項…</translation>
    </message>
    <message>
        <source>提示: 无法读取规则 %1，现用内置规则</source>
        <extracomment>%1 is the rules file&apos;s name and why it cannot be read.</extracomment>
        <translation>提示: 無法讀取規則 %1，現用內建規則</translation>
    </message>
</context>
</TS>
