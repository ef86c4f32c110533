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
</context>
<context>
    <name>TDocumentServer</name>
    <message>
        <source>The document was saved as &quot;%1&quot;, but it cannot be opened: %2</source>
        <translation>文档已保存为“%1”，但无法打开：%2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be started (%2).</source>
        <translation>无法启动“%1”（%2）。</translation>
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
</TS>
