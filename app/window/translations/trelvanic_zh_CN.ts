<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>TExceptionMessage</name>
    <message>
        <source>The field &quot;%1&quot; contains the character %2, which code page 936 cannot represent.</source>
        <translation>字段“%1”中的字符 %2 无法用代码页 936（GBK）表示，请删除或改写它。</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: %2</source>
        <translation>无法写入“%1”：%2</translation>
    </message>
    <message>
        <source>The barcode was not handed out: its picture does not read back as the record. Please report this fault.</source>
        <translation>条码未输出：条码图片读回的内容与记录不一致。这是程序的故障，请报告。</translation>
    </message>
    <message>
        <source>There is not enough memory for this step: close other programs or use smaller files, and try again.</source>
        <translation>内存不足，无法完成这一步：请关闭其他程序或改用较小的文件，然后重试。</translation>
    </message>
</context>
<context>
    <name>TDocumentServer</name>
    <message>
        <source>The document was saved as &quot;%1&quot;, but it cannot be opened: %2</source>
        <translation>文档已保存为“%1”，但无法打开：%2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be started: there is no such program, or it cannot run.</source>
        <translation>无法启动“%1”：没有这个程序，或它不能运行。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; found no application for it (exit code %2).</source>
        <translation>“%1”没有找到能打开 .docx 文档的程序（退出码 %2）。</translation>
    </message>
    <message>
        <source>no application is set for .docx files.</source>
        <translation>系统没有设置打开 .docx 文档的程序。</translation>
    </message>
</context>
<context>
    <name>TForm2d</name>
    <message>
        <source>Open the official document</source>
        <translation>打开公文</translation>
    </message>
    <message>
        <source>Word documents (*.docx)</source>
        <translation>Word 文档 (*.docx)</translation>
    </message>
    <message>
        <source>Make the barcode anyway?</source>
        <translation>仍然生成条码吗？</translation>
    </message>
    <message>
        <source>paragraph %1: %2</source>
        <translation>第 %1 段：%2</translation>
    </message>
    <message>
        <source>Read from the document (%1), %2</source>
        <translation>读自公文（%1），%2</translation>
    </message>
    <message>
        <source>Not found in the document: please fill it in.</source>
        <translation>公文中未找到此项，请填写。</translation>
    </message>
    <message>
        <source>The document bears no secrecy mark, so it states no period.</source>
        <translation>公文没有密级标志，因此没有保密期限。</translation>
    </message>
    <message>
        <source>The barcode is in &quot;%1&quot;.</source>
        <translation>条码已放入“%1”。</translation>
    </message>
</context>
<context>
    <name>TStampDialog</name>
    <message>
        <source>in the margin</source>
        <translation>页边空白处</translation>
    </message>
    <message>
        <source>Put the barcode into the document</source>
        <translation>把条码放入公文</translation>
    </message>
    <message>
        <source>Put the barcode into &quot;%1&quot;, on its first page in front of the text?</source>
        <translation>把条码放入“%1”首页（浮于文字上方）？</translation>
    </message>
    <message>
        <source>top left</source>
        <translation>左上角</translation>
    </message>
    <message>
        <source>top right</source>
        <translation>右上角</translation>
    </message>
    <message>
        <source>bottom left</source>
        <translation>左下角</translation>
    </message>
    <message>
        <source>bottom right</source>
        <translation>右下角</translation>
    </message>
    <message>
        <source>Corner of the page:</source>
        <translation>页面的角：</translation>
    </message>
    <message>
        <source>From the side edge:</source>
        <translation>距左右页边：</translation>
    </message>
    <message>
        <source>From the top or bottom edge:</source>
        <translation>距上下页边：</translation>
    </message>
    <message>
        <source>Replace the original document</source>
        <translation>覆盖原公文文件</translation>
    </message>
</context>
<context>
    <name>TFieldWarningMessage</name>
    <message>
        <source>The field &quot;%1&quot; holds %2, which separates the barcode&apos;s fields: an office reading the barcode loses fields, the barcode number among them.</source>
        <translation>字段“%1”含有 %2，它是条码中字段之间的分隔符：收文单位识读条码时会丢失字段，条码编号也在其中。</translation>
    </message>
    <message>
        <source>The field &quot;%1&quot; holds invisible control characters (%2): the barcode carries them as they are, the document shows them as %3.</source>
        <translation>字段“%1”含有看不见的控制字符（%2）：条码中原样保留，文档中显示为 %3。</translation>
    </message>
</context>
<context>
    <name>QAbstractFileIconProvider</name>
    <message>
        <source>Drive</source>
        <translation>驱动器</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>Shortcut</source>
        <translation>快捷方式</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>%1 文件</translation>
    </message>
</context>
</TS>
