// The built-in document server, driven by member name as the export drives
// Word, and judged by the .docx it writes.
#include "document_server.h"

#include "emf_picture.h"
#include "exception.h"
#include "docx_reader.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using trelvanic::test::DocxContent;
using trelvanic::test::ReadDocx;

namespace {

// Draws a mono image of blocks 3 pixels wide and 2 tall. A pixel turns 0 where x/3 + y/2 is odd,
// so (3,0) becomes 0 and (0,0) stays 1. The default 188 by 24 is the size the first test's extent
// check expects.
QImage TestPicture(int width = 188, int height = 24) {
    QImage image(width, height, QImage::Format_Mono);
    image.fill(1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / 3 + y / 2) % 2) image.setPixel(x, y, 0);
    return image;
}

class DocumentServerTest : public testing::Test {
protected:
    // Documents go to the temporary folder's out, the barcode number is fixed, and opening only
    // records the path. The clipboard lambda reads the fixture's QMimeData on each call, so a test
    // can change that data after the server is built.
    TDocumentServerOptions Options() {
        TDocumentServerOptions options;
        options.OutputFolder = Folder.filePath("out");
        options.Clipboard = [this] { return Clipboard.get(); };
        options.BarcodeNumber = [] { return QStringLiteral("2026/001"); };
        options.Open = [this](const QString& path) { Opened.push_back(path); };
        return options;
    }

    // The export's calls: note, paste, information text, bold first paragraph.
    static void WriteLikeTheExport(TAutomationServer& server, const std::u16string& note,
                                   const std::u16string& info) {
        // Each InsertBefore goes in front of paragraph 1. The information text, inserted last,
        // therefore ends up above the pasted picture and the note, and Item 1 afterwards is its
        // heading.
        TAutoObject word = server.CreateInstance("word.Application");
        // Setting Visible is what makes the server open the written document; the invisible test
        // leaves it out and nothing is opened.
        word.Get("Application").Put("Visible", true);
        TAutoObject document = word.Get("Documents").Get("Add");
        document.Get("Paragraphs")
            .Call("Item", {int32_t{1}})
            .Get("Range")
            .Call("InsertBefore", {note});
        word.Get("Selection").Call("Paste");
        document.Get("Paragraphs")
            .Call("Item", {int32_t{1}})
            .Get("Range")
            .Call("InsertBefore", {info});
        document.Get("Paragraphs")
            .Call("Item", {int32_t{1}})
            .Get("Range")
            .Get("Font")
            .Put("bold", true);
        // Releasing the document is when it is written, so a write failure surfaces from this
        // call.
        document.Release();
        word.Release();
    }

    static std::unique_ptr<QMimeData> ClipboardWith(const QImage& picture) {
        auto data = std::make_unique<QMimeData>();
        data->setImageData(picture);
        return data;
    }

    QTemporaryDir Folder;
    QImage Picture = TestPicture();
    std::unique_ptr<QMimeData> Clipboard = ClipboardWith(Picture);
    std::vector<QString> Opened;
};

TEST_F(DocumentServerTest, ExportOrderGivesHeadingAndFieldsThenPictureThenNote) {
    TDocumentServer server(Options());
    const std::u16string note = u"\n\r\n\r使用方法：复制条码图片。";
    // A newline and a carriage return each break a paragraph. A newline followed by a carriage
    // return therefore leaves an empty paragraph, as the empty string after the heading shows.
    const std::u16string info =
        u"公文二维条码信息字段表\n\r条码版本标识：GB0626-2005\r条码编号：2026/001\r"
        u"自定义字段：\n\r";
    WriteLikeTheExport(server, note, info);

    ASSERT_EQ(server.WrittenDocuments().size(), 1u);
    const QString path = server.WrittenDocuments()[0];
    EXPECT_EQ(Opened, std::vector<QString>{path});
    // The barcode number 2026/001 appears in the file name with its slash turned into an
    // underscore.
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("2026_001_")) << path.toStdString();

    const DocxContent docx = ReadDocx(path);
    ASSERT_TRUE(docx.Error.isEmpty()) << docx.Error.toStdString();
    std::vector<QString> texts;
    for (const auto& paragraph : docx.Paragraphs)
        texts.push_back(paragraph.Text);
    const std::vector<QString> expected{"公文二维条码信息字段表",
                                        "",
                                        "条码版本标识：GB0626-2005",
                                        "条码编号：2026/001",
                                        "自定义字段：",
                                        "",
                                        "[picture]",
                                        "",
                                        "",
                                        "使用方法：复制条码图片。"};
    EXPECT_EQ(texts, expected);

    // Only the heading is bold.
    for (size_t i = 0; i < docx.Paragraphs.size(); ++i)
        EXPECT_EQ(docx.Paragraphs[i].BoldText, i == 0 ? texts[0] : QString()) << i;

    // The picture comes back pixel for pixel, at 96 dpi.
    ASSERT_EQ(docx.Images.size(), 1u);
    const auto& [id, image] = *docx.Images.begin();
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32),
              Picture.convertToFormat(QImage::Format_RGB32));
    // An EMU is 914400 to the inch, so 96 dpi gives 9525 EMU a pixel, and 188 by 24 pixels give
    // 1790700 by 228600.
    EXPECT_EQ(docx.Extents.at(id), (std::pair<qint64, qint64>{188 * 9525, 24 * 9525}));
    // Chinese text names an East Asian font so that every word processor finds glyphs.
    EXPECT_TRUE(docx.DocumentXml.contains("w:eastAsia=\"SimSun\""));
}

// Word pastes the metafile of a clipboard that offers one besides a bitmap,
// at the size of its frame; so does the server. A damaged one is an error,
// not a silent fall back to the bitmap.
TEST_F(DocumentServerTest, AMetafileOnTheClipboardIsPastedInsteadOfItsBitmap) {
    // A 30 by 10 drawing with two ink rectangles. At 0.5, its frame becomes the 15 by 5
    // millimetres checked below.
    TSymbolDrawing drawing;
    drawing.Width = 30;
    drawing.Height = 10;
    drawing.Ink = {{2, 2, 3, 6}, {9, 2, 1, 6}};
    const std::string emf = EncodeEmf(drawing, 0.5);
    // setData changes the fixture's QMimeData in place. The clipboard now offers the metafile
    // beside the fixture's bitmap, and the server's clipboard lambda sees it.
    Clipboard->setData(MetafileMimeType, QByteArray::fromStdString(emf));
    {
        TDocumentServer server(Options());
        WriteLikeTheExport(server, u"note", u"info");
        ASSERT_EQ(server.WrittenDocuments().size(), 1u);
        const DocxContent docx = ReadDocx(server.WrittenDocuments()[0]);
        ASSERT_EQ(docx.PictureBytes.size(), 1u);
        const auto& [id, bytes] = *docx.PictureBytes.begin();
        // The metafile goes into the document byte for byte, not converted to a bitmap.
        EXPECT_EQ(bytes.toStdString(), emf);
        EXPECT_TRUE(docx.PictureParts.at(id).endsWith(".emf"));
        // 15 mm by 5 mm; 36000 EMU a millimetre.
        EXPECT_EQ(docx.Extents.at(id), (std::pair<qint64, qint64>{15 * 36000, 5 * 36000}));
    }

    // Only the first 40 bytes of the same metafile, which must make the paste throw.
    Clipboard->setData(MetafileMimeType, QByteArray::fromStdString(emf.substr(0, 40)));
    TDocumentServer server(Options());
    try {
        WriteLikeTheExport(server, u"note", u"info");
        ADD_FAILURE() << "a damaged metafile was pasted";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Automation: the metafile on the clipboard is damaged");
    }
}

TEST_F(DocumentServerTest, TextIsEscapedAndCharactersIllegalInXmlAreDropped) {
    TDocumentServer server(Options());
    // The tab and the valid surrogate pair survive. U+0001, U+001F, U+FFFE and the lone surrogate
    // U+D800 are removed, so "end " runs straight into "ok" in the expected text.
    const std::u16string text = std::u16string(u"<a & b> \"q\" 'x'\tend ") + u'\x01' + u'\x1F' +
                                u'\xFFFE' + u'\xD800' + u"ok \xD83D\xDE00";
    {
        TAutoObject word = server.CreateInstance("word.Application");
        TAutoObject document = word.Get("Documents").Get("Add");
        document.Get("Paragraphs")
            .Call("Item", {int32_t{1}})
            .Get("Range")
            .Call("InsertBefore", {text});
        // Released without Visible being set: written, not opened.
        document.Release();
    }
    const DocxContent docx = ReadDocx(server.WrittenDocuments().at(0));
    ASSERT_TRUE(docx.Error.isEmpty()) << docx.Error.toStdString();
    ASSERT_EQ(docx.Paragraphs.size(), 1u);
    EXPECT_EQ(docx.Paragraphs[0].Text,
              QString::fromUtf16(u"<a & b> \"q\" 'x'\tend ok \xD83D\xDE00"));
}

TEST_F(DocumentServerTest, DocumentsAreNeverOverwritten) {
    // The same barcode number within the same second still gives two files.
    TDocumentServer server(Options());
    // Both calls use the same fixed barcode number within moments, so something beyond the number
    // and the time must keep the two names apart.
    WriteLikeTheExport(server, u"one", u"");
    WriteLikeTheExport(server, u"two", u"");
    const std::vector<QString> written = server.WrittenDocuments();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_NE(written[0], written[1]);
    EXPECT_EQ(ReadDocx(written[0]).Paragraphs.back().Text, "one");
    EXPECT_EQ(ReadDocx(written[1]).Paragraphs.back().Text, "two");
    // Nothing half-written is left beside them.
    EXPECT_EQ(QDir(Folder.filePath("out")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(DocumentServerTest, AnOutputFileIsReplacedWhole) {
    TDocumentServerOptions options = Options();
    // OutputFile names one file to replace instead of a new name in OutputFolder.
    options.OutputFile = Folder.filePath("given.docx");
    QFile old(options.OutputFile);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();

    TDocumentServer server(options);
    WriteLikeTheExport(server, u"note", u"info");
    EXPECT_EQ(server.WrittenDocuments(), std::vector<QString>{options.OutputFile});
    EXPECT_TRUE(ReadDocx(options.OutputFile).Error.isEmpty());
    // Hidden files are listed too, so a leftover temporary file beside given.docx would fail this
    // check.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"given.docx"});
}

TEST_F(DocumentServerTest, AFolderThatCannotBeWrittenIsAnErrorNamingThePath) {
    // A plain file named out stands where the output folder must go, so writing fails.
    QFile blocker(Folder.filePath("out"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    TDocumentServer server(Options());
    TAutoObject word = server.CreateInstance("word.Application");
    word.Get("Application").Put("Visible", true);
    TAutoObject document = word.Get("Documents").Get("Add");
    try {
        // Release is where the write happens. The failure is expected here, with the folder's path
        // in native separators in its message.
        document.Release();
        FAIL() << "the write failure was not reported";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what())
                      .find(QDir::toNativeSeparators(Folder.filePath("out")).toStdString()),
                  std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(document); // released all the same
    EXPECT_TRUE(Opened.empty());
    EXPECT_TRUE(server.WrittenDocuments().empty());
}

// The file must already be written and listed when the opener's error reaches the caller.
TEST_F(DocumentServerTest, AnOpenerFailureIsReportedAfterTheFileIsWritten) {
    TDocumentServerOptions options = Options();
    options.Open = [](const QString& path) {
        throw Exception("Cannot open the document \"" + path.toStdString() + "\"");
    };
    TDocumentServer server(options);
    EXPECT_THROW(WriteLikeTheExport(server, u"note", u"info"), Exception);
    ASSERT_EQ(server.WrittenDocuments().size(), 1u);
    EXPECT_TRUE(ReadDocx(server.WrittenDocuments()[0]).Error.isEmpty());
}

// The desktop's opener is judged by its result: a launcher that finds no
// application for the file, or a program that cannot start, is an error
// naming the saved document, so that the clerk is not left with nothing.
TEST_F(DocumentServerTest, AnOpenerThatCannotShowTheDocumentIsAnErrorNamingIt) {
    int argc = 1;
    char name[] = "server";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    struct Case {
        const char* Opener;
        const char* Message; // empty: shown
    };
    // true exits with code 0 and gives no error. false exits with code 1 and is reported as
    // finding no application. A missing program is reported as unable to start.
    const Case cases[] = {
        {"true", ""},
        {"false", "\"false\" found no application for it (exit code 1)."},
        {"/nonexistent/opener", "\"/nonexistent/opener\" cannot be started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Opener);
        QTemporaryDir folder;
        TDocumentServerOptions options =
            DesktopDocumentServerOptions({folder.path(), QString::fromUtf8(c.Opener)});
        // Only the clipboard of the desktop options is replaced, so Paste finds the fixture's
        // picture.
        options.Clipboard = [this] { return Clipboard.get(); };
        TDocumentServer server(options);
        std::string message;
        try {
            WriteLikeTheExport(server, u"note", u"info");
        } catch (const Exception& error) {
            message = error.what();
        }
        // In every case the document is written whatever the opener does, so even a failing opener
        // leaves one written document.
        ASSERT_EQ(server.WrittenDocuments().size(), 1u);
        if (*c.Message == '\0') {
            EXPECT_EQ(message, "");
            continue;
        }
        // A failing opener's message starts with the saved path in native separators, then gives
        // the opener's own reason.
        const std::string saved = "The document was saved as \"" +
                                  QDir::toNativeSeparators(server.WrittenDocuments()[0]).toStdString() +
                                  "\", but it cannot be opened: ";
        EXPECT_TRUE(message.starts_with(saved)) << message;
        EXPECT_NE(message.find(c.Message), std::string::npos) << message;
    }
}

TEST_F(DocumentServerTest, AnInvisibleApplicationWritesWithoutOpening) {
    TDocumentServer server(Options());
    {
        TAutoObject word = server.CreateInstance("word.Application");
        TAutoObject document = word.Get("Documents").Get("Add");
        document.Release();
    }
    EXPECT_EQ(server.WrittenDocuments().size(), 1u);
    EXPECT_TRUE(Opened.empty());
}

TEST_F(DocumentServerTest, ADocumentLeftByAnErrorIsStillWritten) {
    // As Word keeps a partly filled document, the server keeps what was done
    // when the references go by unwinding rather than by Release.
    TDocumentServer server(Options());
    try {
        TAutoObject word = server.CreateInstance("word.Application");
        TAutoObject document = word.Get("Documents").Get("Add");
        document.Get("Paragraphs")
            .Call("Item", {int32_t{1}})
            .Get("Range")
            .Call("InsertBefore", {u"kept"});
        // The document has only one paragraph, so this throws. word and document then go by
        // unwinding instead of Release, and the document holding kept must still be written.
        document.Get("Paragraphs").Call("Item", {int32_t{2}});
    } catch (const Exception&) {
    }
    ASSERT_EQ(server.WrittenDocuments().size(), 1u);
    EXPECT_EQ(ReadDocx(server.WrittenDocuments()[0]).Paragraphs.at(0).Text, "kept");
}

TEST_F(DocumentServerTest, BadCallsAreErrorsNamingTheMember) {
    TDocumentServerOptions options = Options();
    // A clipboard that returns null makes Paste fail with no picture.
    options.Clipboard = [] { return nullptr; };
    TDocumentServer server(options);
    // Upper-case WORD.APPLICATION creates the same instance as word.Application in the other
    // tests.
    TAutoObject word = server.CreateInstance("WORD.APPLICATION");
    TAutoObject document = word.Get("Documents").Get("Add");
    struct Case {
        const char* Name;
        std::function<void()> Call;
        const char* Message;
    };
    // Each case makes one call that must throw an Exception whose text contains Message, mostly
    // the member's quoted name or the bad index.
    const Case cases[] = {
        {"unknown member", [&] { document.Get("Close"); }, "\"Close\""},
        {"put to a method", [&] { word.Get("Documents").Put("Add", true); },
         "\"Add\" cannot be assigned"},
        {"get of a put-only",
         [&] {
             document.Get("Paragraphs")
                 .Call("Item", {int32_t{1}})
                 .Get("Range")
                 .Get("Font")
                 .Get("bold");
         },
         "\"bold\" must be assigned"},
        {"string for an index",
         [&] { document.Get("Paragraphs").Call("Item", {std::u16string(u"1")}); },
         "\"Item\" expects one integer"},
        {"index 0", [&] { document.Get("Paragraphs").Call("Item", {int32_t{0}}); },
         "no paragraph 0"},
        {"index past the end", [&] { document.Get("Paragraphs").Call("Item", {int32_t{2}}); },
         "no paragraph 2"},
        {"integer for a Boolean", [&] { word.Put("Visible", int32_t{-1}); },
         "\"Visible\" expects one Boolean"},
        {"empty clipboard", [&] { word.Get("Selection").Call("Paste"); }, "no picture"},
        {"other ProgID", [&] { server.CreateInstance("Excel.Application"); }, "not registered"},
        {"attach", [&] { server.AttachToRunning("word.Application"); }, "no running instance"},
        {"released handle",
         [&] {
             // A default TAutoObject holds no instance, so any member access on it throws.
             TAutoObject none;
             none.Get("Documents");
         },
         "\"Documents\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Call();
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            // The test matches a substring, so the message may carry more than the member name.
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
        }
    }
}

} // namespace
