#!/usr/bin/env python3
"""Writes the test documents of the official-document reader (standard
library only): small .docx files in the national layout of official documents
(GB/T 9704), written the way Word writes them -- runs split inside words,
proof marks and bookmarks between them, a masthead in red large type, in a
table or in a text box inside mc:AlternateContent -- and the malformed and
hostile files the reader must refuse with a clear message.

    make_documents.py OUTPUT_DIR      (tests/official/documents)

The expectations of each document are in tests/official/official_documents_test.cpp.
The LibreOffice document (libreoffice_text.docx) is not written here: it is
converted once from libreoffice_text.txt and committed (see the end).
"""
import io
import pathlib
import random
import sys
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
NAMESPACES = (
    'xmlns:wpc="http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas" '
    'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
    'xmlns:o="urn:schemas-microsoft-com:office:office" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
    'xmlns:v="urn:schemas-microsoft-com:vml" '
    'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
    'xmlns:w10="urn:schemas-microsoft-com:office:word" '
    f'xmlns:w="{W}" '
    'xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" '
    'xmlns:wpg="http://schemas.microsoft.com/office/word/2010/wordprocessingGroup" '
    'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" '
    'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
    'mc:Ignorable="w14 wp14"')

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
    'officedocument.wordprocessingml.document.main+xml"/></Types>')
PACKAGE_RELS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
    'relationships/officeDocument" Target="word/document.xml"/></Relationships>')
DOCUMENT_RELS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '</Relationships>')

RANDOM = random.Random(9704)
BOOKMARK = [0]


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def run_properties(size=None, colour=None, bold=False, font="仿宋_GB2312"):
    props = f'<w:rFonts w:ascii="{font}" w:eastAsia="{font}" w:hint="eastAsia"/>'
    if bold:
        props += "<w:b/>"
    if colour:
        props += f'<w:color w:val="{colour}"/>'
    if size:
        props += f'<w:sz w:val="{size}"/><w:szCs w:val="{size}"/>'
    return f"<w:rPr>{props}</w:rPr>"


def runs(text, **style):
    """Text as Word leaves it after editing: runs split at random places,
    proof marks and bookmarks between some of them, line breaks as w:br."""
    xml = ""
    props = run_properties(**style)
    for number, line in enumerate(text.split("\n")):
        if number:
            xml += f"<w:r>{props}<w:br/></w:r>"
        at = 0
        while at < len(line):
            step = RANDOM.randint(1, 4)
            piece = line[at:at + step]
            at += step
            choice = RANDOM.random()
            if choice < 0.15:
                xml += '<w:proofErr w:type="spellStart"/>'
            elif choice < 0.22:
                BOOKMARK[0] += 1
                xml += (f'<w:bookmarkStart w:id="{BOOKMARK[0]}" w:name="_Hlk{BOOKMARK[0]}"/>'
                        f'<w:bookmarkEnd w:id="{BOOKMARK[0]}"/>')
            space = ' xml:space="preserve"' if piece != piece.strip() else ""
            xml += f'<w:r w:rsidR="00A1{RANDOM.randint(1000, 9999)}">{props}<w:t{space}>{escape(piece)}</w:t></w:r>'
            if choice < 0.15:
                xml += '<w:proofErr w:type="spellEnd"/>'
    return xml


def paragraph(text="", align=None, **style):
    ppr = '<w:pPr><w:spacing w:line="560" w:lineRule="exact"/>'
    if align:
        ppr += f'<w:jc w:val="{align}"/>'
    # The paragraph mark's own run properties: not text, and larger here on purpose.
    ppr += '<w:rPr><w:sz w:val="96"/></w:rPr></w:pPr>'
    return f"<w:p>{ppr}{runs(text, **style)}</w:p>"


def masthead(text, **style):
    return paragraph(text, align="center", size=style.pop("size", 88),
                     colour=style.pop("colour", "FF0000"), font="方正小标宋简体", **style)


def table(rows):
    """A masthead table: each row a list of cells, each cell its paragraphs' XML."""
    xml = ('<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders/></w:tblPr>'
           '<w:tblGrid><w:gridCol w:w="6000"/><w:gridCol w:w="2000"/></w:tblGrid>')
    for row in rows:
        xml += "<w:tr>"
        for cell in row:
            xml += f'<w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr>{cell}</w:tc>'
        xml += "</w:tr>"
    return xml + "</w:tbl>"


def text_box(paragraphs_xml):
    """A floating text box as Word 2010 and later write it: the DrawingML
    shape for new readers and the VML one for old ones, the same text in both."""
    content = f"<w:txbxContent>{paragraphs_xml}</w:txbxContent>"
    return (
        '<w:p><w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing>'
        '<wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" '
        'relativeHeight="251659264" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">'
        '<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="margin"><wp:align>center</wp:align>'
        '</wp:positionH><wp:positionV relativeFrom="page"><wp:posOffset>1260000</wp:posOffset>'
        '</wp:positionV><wp:extent cx="5600000" cy="1400000"/><wp:wrapTopAndBottom/>'
        '<wp:docPr id="1" name="文本框 1"/><a:graphic><a:graphicData '
        'uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp>'
        f'<wps:cNvSpPr txBox="1"/><wps:txbx>{content}</wps:txbx><wps:bodyPr/></wps:wsp>'
        '</a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict>'
        '<v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202"/>'
        '<v:shape id="文本框 1" o:spid="_x0000_s1026" type="#_x0000_t202">'
        f'<v:textbox>{content}</v:textbox></v:shape></w:pict></mc:Fallback>'
        '</mc:AlternateContent></w:r></w:p>')


def separator():
    """The red line under the masthead: a paragraph border, no text."""
    return ('<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="18" w:space="1" '
            'w:color="FF0000"/></w:pBdr></w:pPr></w:p>')


def document_xml(body):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
            f"<w:document {NAMESPACES}><w:body>{body}"
            '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>')


def package(parts):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, content in parts:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, content.encode("utf-8") if isinstance(content, str) else content)
    return buffer.getvalue()


def docx(body):
    return package([("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", PACKAGE_RELS),
                    ("word/_rels/document.xml.rels", DOCUMENT_RELS),
                    ("word/document.xml", document_xml(body))])


def body_text(*lines):
    return "".join(paragraph("　　" + line, align="both") for line in lines)


def signature(organ, date, release=None):
    xml = paragraph() + paragraph(organ, align="right") + paragraph(date, align="right")
    if release:
        xml += paragraph("　　" + release, align="left")
    return xml


def documents():
    yield "single_organ_notice.docx", docx(
        masthead("国务院办公厅文件")
        + paragraph()
        + paragraph("国办发〔2026〕12号", align="center")
        + separator()
        + paragraph("国务院办公厅关于加强公文条码管理", align="center", size=44, font="方正小标宋简体")
        + paragraph("工作的通知", align="center", size=44, font="方正小标宋简体")
        + paragraph()
        + paragraph("各省、自治区、直辖市人民政府，国务院各部委、各直属机构：")
        + body_text("为做好公文条码管理工作，现就有关事项通知如下。",
                    "一、各地区各部门要于2026年12月31日前完成系统改造。", "特此通知。")
        + signature("国务院办公厅", "2026年12月11日", "（此件公开发布）"))

    yield "secret_urgent_table_masthead.docx", docx(
        paragraph("000012")
        + paragraph("机密★1年")
        + paragraph("特急")
        + table([[masthead("江苏省人民政府", size=80), masthead("文件", size=100)]])
        + paragraph()
        + paragraph("苏政发[2026]3号", align="center")
        + separator()
        + paragraph("江苏省人民政府关于表彰2025年度全省档案工作先进集体的决定", align="center",
                    size=44)
        + paragraph("各设区市人民政府，省各委办厅局，省各直属单位：")
        + body_text("2025年，全省档案系统……。", "希望受表彰的集体珍惜荣誉。")
        + signature("江苏省人民政府", "二〇二六年三月五日", "（此件发至县团级）"))

    yield "joint_textbox_masthead.docx", docx(
        paragraph("秘密★10年")
        + paragraph("加急")
        + text_box(masthead("中共南京市委办公厅", size=72)
                   + masthead("南京市人民政府办公厅", size=72)
                   + masthead("文件", size=96))
        + paragraph()
        + paragraph("宁委办发〔 2026 〕 7 号", align="center")
        + separator()
        + paragraph("中共南京市委办公厅　南京市人民政府办公厅\n关于印发《南京市公文处理实施细则》的通知",
                    align="center", size=44)
        + paragraph("各区委、区人民政府，市委各部委，市各委办局：")
        + body_text("现将《南京市公文处理实施细则》印发给你们，请认真贯彻执行。")
        + paragraph()
        + paragraph("中共南京市委办公厅", align="right")
        + paragraph("南京市人民政府办公厅", align="right")
        + paragraph("二○二六年十一月二十日", align="right"))

    yield "letter_form.docx", docx(
        paragraph("特提")
        + masthead("北京市财政局办公室", size=72)
        + separator()
        + paragraph("京财办函〔2026〕45号", align="right")
        + paragraph("北京市财政局办公室关于商请提供2025年度审计资料的函", align="center", size=44)
        + paragraph("北京市审计局：")
        + body_text("为做好有关工作，请于2026年1月20日前提供相关资料。", "特此函达。")
        + signature("北京市财政局办公室", "2026年1月9日"))

    yield "notice_spaced_masthead.docx", docx(
        masthead("国　务　院　文　件", size=96)
        + paragraph("国发（2026）1号", align="center")
        + paragraph("国务院关于2026年部分节假日安排的通知", align="center", size=44)
        + paragraph("各省、自治区、直辖市人民政府，国务院各部委、各直属机构：")
        + body_text("经国务院批准，现将2026年元旦、春节放假调休日期的具体安排通知如下。")
        + signature("国务院", "二〇二六年一月八日", "（此件公开发布）"))

    yield "meeting_notes.docx", docx(
        paragraph("项目周例会记录", align="center", size=36, bold=True)
        + paragraph("时间：2026年5月6日 上午9:00")
        + paragraph("地点：三楼会议室")
        + paragraph("参会人员：张三、李四、王五")
        + paragraph("一、上周工作进展")
        + body_text("完成了条码读取模块的开发。")
        + paragraph("二、本周计划")
        + body_text("开始测试。"))

    yield "personal_letter.docx", docx(
        paragraph("张经理：")
        + body_text("您好！感谢贵公司对我们工作的支持。", "此致")
        + paragraph("敬礼")
        + paragraph("李四", align="right")
        + paragraph("2026年6月1日", align="right"))

    yield "not_gbk_title.docx", docx(
        masthead("国务院办公厅文件")
        + paragraph("国办发〔2026〕13号", align="center")
        + paragraph("国务院办公厅关于🀄活动的通知", align="center", size=44)
        + paragraph("各省、自治区、直辖市人民政府：")
        + body_text("略。")
        + signature("国务院办公厅", "2026年12月12日"))


def bad_documents(good):
    yield "empty.docx", b""
    yield "broken_zip.docx", good[: len(good) // 2]
    yield "old_word.doc", (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16 + b"\x3E\x00\x03\x00"
                           + b"\xFE\xFF" + b"\0" * (512 - 30))
    yield "no_document_part.docx", package([("[Content_Types].xml", CONTENT_TYPES),
                                            ("docProps/app.xml", "<Properties/>")])
    # A small file whose document part unpacks to 33 MiB, past the 32 MiB limit.
    bomb = document_xml("<w:p><w:r><w:t>" + " " * (33 << 20) + "</w:t></w:r></w:p>")
    yield "zip_bomb.docx", package([("_rels/.rels", PACKAGE_RELS), ("word/document.xml", bomb)])
    laughs = ('<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">'
              + "".join(f'<!ENTITY lol{i} "{("&lol" + str(i - 1) + ";") * 10 if i > 1 else "&lol;" * 10}">'
                        for i in range(1, 10))
              + f']><w:document xmlns:w="{W}"><w:body><w:p><w:r><w:t>&lol9;</w:t></w:r></w:p>'
              "</w:body></w:document>")
    yield "billion_laughs.docx", package([("_rels/.rels", PACKAGE_RELS), ("word/document.xml", laughs)])
    deep = (f'<w:document xmlns:w="{W}"><w:body>' + "<w:sdt><w:sdtContent>" * 100
            + "</w:sdtContent></w:sdt>" * 100 + "</w:body></w:document>")
    yield "deep_nesting.docx", package([("_rels/.rels", PACKAGE_RELS), ("word/document.xml", deep)])
    yield "not_xml.docx", package([("_rels/.rels", PACKAGE_RELS),
                                   ("word/document.xml", "<w:document><w:body><w:p>")])
    yield "workbook.docx", package([("xl/workbook.xml", "<workbook/>")])


def main():
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent / "documents")
    (out / "bad").mkdir(parents=True, exist_ok=True)
    good = None
    for name, content in documents():
        (out / name).write_bytes(content)
        good = good or content
    for name, content in bad_documents(good):
        (out / "bad" / name).write_bytes(content)
    # libreoffice_text.docx: converted by LibreOffice from plain text, as a
    # real writer's output, and committed:
    #   soffice --headless --convert-to docx:"MS Word 2007 XML" libreoffice_text.txt


if __name__ == "__main__":
    main()
