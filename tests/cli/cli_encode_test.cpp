/*
 * Runs trelvanic-cli encode and holds its output against the PDF417 engine called directly.
 * EncodeDirectly rebuilds the text that --format=info prints, and tests compare whole outputs with
 * it. InfoItems splits that text into key and value pairs when only a few items matter. Pictures
 * in PNG, PBM, SVG and EMF are loaded by LoadPicture and read back by DecodePicture to the exact
 * input bytes. The error cases pin the whole of standard error and the exit code: 1 for input and
 * output, 2 for usage, 3 for data the engine refuses, and 4 for bad raw codewords.
 */
#include "cli_runner.h"
#include "document_record.h"
#include "emf_renderer.h"
#include "gbk_codec.h"
#include "pdf417.h"
#include "pdf417_decoder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using trelvanic::test::CliResult;
using trelvanic::test::DecodedSymbol;
using trelvanic::test::RunCli;

// With default settings this text gives 17 rows of one data column at level 2, as asserted below.
// It is 86 modules wide, as the PBM and paper-size tests rely on.
const std::string Acceptance = "PDF417 BARCODE";

// A count of zero or less gives an empty string.
std::string Repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// Each line is split at its first space into a key and the rest. A line without a space has find
// return npos, so npos + 1 wraps to 0 and the whole line is both key and value. The trailing
// newline ends the loop with start equal to size, so no empty key is added. For example, "row
// ab\nrow cd\n" gives items["row"] == "ab cd".
std::map<std::string, std::string> InfoItems(const std::string& info) {
    std::map<std::string, std::string> items;
    size_t start = 0;
    while (start < info.size()) {
        const size_t end = info.find('\n', start);
        const std::string line = info.substr(start, end - start);
        const size_t space = line.find(' ');
        // Row lines repeat their key; keep them all, in order, under "row".
        std::string& value = items[line.substr(0, space)];
        // Only the first value under a key is stored without a leading space.
        value += (value.empty() ? "" : " ") + line.substr(space + 1);
        // The last line may lack a newline, and then end is npos and the loop stops.
        start = end == std::string::npos ? info.size() : end + 1;
    }
    return items;
}

// The engine called directly: what the tool must report for the same input.
struct EngineResult {
    // Info is the exact text the tool must print. On an engine error it is only the "error N"
    // line.
    std::string Info;
    int Rows = 0, Columns = 0, Level = 0;
};

// The defaults for aspect and row-height ratio are the values the tool is compared against when no
// option is given, so a test without options relies on them.
EngineResult EncodeDirectly(const std::string& data, uint32_t flags, int32_t columns = 0,
                            int32_t rows = 0, int32_t level = 0, double aspect = 0.5,
                            double rowHeightRatio = 3.0) {
    // The block is zeroed first, then PDF417InitParam sets the engine's own defaults before the
    // fields below replace them.
    TPDF417Param param{};
    PDF417InitParam(&param);
    param.Data = reinterpret_cast<const uint8_t*>(data.data());
    param.DataLength = static_cast<int32_t>(data.size());
    param.Flags = flags;
    param.Columns = columns;
    param.Rows = rows;
    param.ErrorLevel = level;
    param.AspectRatio = aspect;
    param.RowHeightRatio = rowHeightRatio;
    PDF417Encode(&param);
    // Rows, Columns and Level are read after encoding, so they hold the engine's choices, not the
    // values asked for.
    EngineResult result{"error " + std::to_string(param.ErrorCode) + "\n", param.Rows,
                        param.Columns, param.ErrorLevel};
    if (param.ErrorCode != 0) return result;
    result.Info += "rows " + std::to_string(param.Rows) + "\ncolumns " +
                   std::to_string(param.Columns) + "\nlevel " + std::to_string(param.ErrorLevel) +
                   "\ndata_length " + std::to_string(param.DataLength) + "\nrow_width " +
                   std::to_string(param.RowWidth) + "\ncodewords";
    // Every codeword of the matrix is listed, Rows times Columns of them, in the order the engine
    // stores them.
    for (int i = 0; i < param.Rows * param.Columns; ++i)
        result.Info += " " + std::to_string(param.Codewords[i]);
    result.Info += "\n";
    // The row bitmap is one buffer split evenly by rows. Each row is printed as hex with the
    // spaces Hex puts between bytes removed.
    const int bytesPerRow = param.RowBitsSize / param.Rows;
    for (int row = 0; row < param.Rows; ++row) {
        std::vector<uint8_t> bytes(param.RowBits + row * bytesPerRow,
                                   param.RowBits + (row + 1) * bytesPerRow);
        std::string hex = trelvanic::test::Hex(bytes);
        std::erase(hex, ' ');
        result.Info += "row " + hex + "\n";
    }
    PDF417FreeParam(&param);
    return result;
}

// Standard input, "-", a file, --text and an explicit --format=info must all print the same thing,
// and info is the default format.
TEST(CliEncode, ReportsTheSymbolOfEveryInputKind) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("input.txt").toStdString();
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Acceptance.data(), static_cast<qint64>(Acceptance.size()));
    }
    const EngineResult expected = EncodeDirectly(Acceptance, 0);
    // These assertions pin the engine's choice, so an engine change shows up here rather than as a
    // puzzling mismatch in the cases below.
    ASSERT_EQ(expected.Rows, 17);
    ASSERT_EQ(expected.Columns, 1);
    ASSERT_EQ(expected.Level, 2);

    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string Input;
    } cases[] = {
        {"standard input", {"encode"}, Acceptance},
        {"dash", {"encode", "-"}, Acceptance},
        {"file", {"encode", file}, ""},
        {"text", {"encode", "--text", Acceptance}, ""},
        {"format info", {"encode", "--format=info", "--text=" + Acceptance}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const CliResult result = RunCli(c.Args, c.Input);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_EQ(result.Out, expected.Info);
    }
}

// Bytes the shell and text modes like to change: zero bytes, CR, LF, and
// bytes above 0x7F must reach the engine as they are.
TEST(CliEncode, TakesInputBytesAsTheyAre) {
    // The length is given explicitly because the text holds a NUL byte, which would otherwise end
    // the string after "a".
    const std::string data("a\0b\r\n\xCE\xDE\n\r\xFF", 10);
    const CliResult result = RunCli({"encode"}, data);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, EncodeDirectly(data, 0).Info);
    // A data length of 10 shows that no byte was dropped and no CR LF was turned into LF.
    EXPECT_EQ(InfoItems(result.Out)["data_length"], "10");
}

TEST(CliEncode, OptionsReachTheEngine) {
    // The record of default fields serves only as a realistic input.
    const std::string record = BuildDocumentRecord({});
    struct Case {
        std::vector<std::string> Args;
        uint32_t Flags;
        int32_t Columns, Rows, Level;
        double Aspect = 0.5, RowHeightRatio = 3.0;
    };
    // --columns alone fixes columns, --rows alone fixes rows, and both fix a rectangle. --shape
    // auto passes the column count but no flag. Any --level, even 0, sets efUseErrorLevel. In the
    // last case the --flags value, not --shape auto, decides the flags.
    const Case cases[] = {
        {{"--shape", "columns", "--columns", "7", "--level", "3"},
         efFixedColumns | efUseErrorLevel,
         7,
         0,
         3},
        {{"--columns=7", "--level=3"}, efFixedColumns | efUseErrorLevel, 7, 0, 3},
        {{"--shape=rows", "--rows=10"}, efFixedRows, 0, 10, 0},
        {{"--rows", "10"}, efFixedRows, 0, 10, 0},
        {{"--columns", "10", "--rows", "20"}, efFixedRectangle, 10, 20, 0},
        {{"--shape", "rectangle", "--columns", "5", "--rows", "5"}, efFixedRectangle, 5, 5, 0},
        {{"--shape", "auto", "--columns", "9"}, 0, 9, 0, 0},
        {{"--aspect", "0.25"}, 0, 0, 0, 0, 0.25},
        {{"--aspect=2", "--row-height-ratio=6"}, 0, 0, 0, 0, 2.0, 6.0},
        {{"--level", "0"}, efUseErrorLevel, 0, 0, 0},
        {{"--invert"}, efInvertBitmap, 0, 0, 0},
        {{"--flags", "2", "--shape", "auto", "--columns", "4"}, efFixedColumns, 4, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"encode"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        SCOPED_TRACE(testing::PrintToString(args));
        const CliResult result = RunCli(args, record);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_EQ(result.Out, EncodeDirectly(record, c.Flags, c.Columns, c.Rows, c.Level, c.Aspect,
                                             c.RowHeightRatio)
                                  .Info);
    }

    // With 7 columns and level 3, the acceptance text fits in 4 rows.
    const auto items = InfoItems(
        RunCli({"encode", "--shape", "columns", "--columns", "7", "--level", "3"}, Acceptance).Out);
    EXPECT_EQ(items.at("columns"), "7");
    EXPECT_EQ(items.at("rows"), "4");
    EXPECT_EQ(items.at("level"), "3");
}

TEST(CliEncode, RawCodewords) {
    // Raw codewords may be split by any whitespace, including tabs, newlines and padding at the
    // ends. The first codeword, 3, is the count of the codewords given.
    CliResult result = RunCli({"encode", "--raw", " 3\t900\n900 "});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const auto items = InfoItems(result.Out);
    EXPECT_EQ(items.at("data_length"), "0");
    // No bytes are encoded, so the data length is 0, and the symbol's codewords begin with the
    // three given, ahead of error correction.
    EXPECT_EQ(items.at("codewords").substr(0, 10), "3 900 900 ");
}

// What a user meets on each kind of mistake: the exit code and one line.
TEST(CliEncode, RefusesBadInputWithItsExitCode) {
    QTemporaryDir dir;
    const std::string missing = dir.filePath("missing.txt").toStdString();
    // Only usage errors, which exit with 2, end with this pointer to the help.
    const std::string help = " See \"trelvanic-cli encode --help\".\n";
    struct Case {
        std::vector<std::string> Args;
        std::string Input;
        int ExitCode;
        std::string Err; // the whole of standard error
    };
    // Each case sets the whole of standard error. In the raw cases the first codeword must equal
    // the count: "3 1" gives two codewords, and 927 followed by 926 ones is 927 codewords, over
    // 926. One followed by 928 ones is 929 codewords and is refused before that check. The PNG
    // case gives (86 + 2·2) · 200 = 18000 by (51 + 4) · 200 = 11000, with the default quiet zone
    // of 2 and line height of 3.
    const Case cases[] = {
        // The engine's errors.
        {{"encode"}, std::string(5421, 'A'), 3, "trelvanic-cli: The text is too big\n"},
        {{"encode", "--text", std::string(5421, 'A')},
         "",
         3,
         "trelvanic-cli: The text is too big\n"},
        {{"encode"},
         std::string(1200, '\xFF'),
         3,
         "trelvanic-cli: The text is too big\n"}, // > 926 codewords
        {{"encode", "--raw", "3 1"},
         "",
         4,
         "trelvanic-cli: The raw codewords were refused: give 1 to 926 codewords, the first equal "
         "to their "
         "number, each from 0 to 928.\n"},
        {{"encode", "--raw", ""},
         "",
         4,
         "trelvanic-cli: The raw codewords were refused: give 1 to 926 codewords, the first equal "
         "to their "
         "number, each from 0 to 928.\n"},
        {{"encode", "--raw", "2 x"},
         "",
         4,
         "trelvanic-cli: The raw codeword \"x\" (codeword 2) is not a whole number.\n"},
        {{"encode", "--raw", "2 1.5"},
         "",
         4,
         "trelvanic-cli: The raw codeword \"1.5\" (codeword 2) is not a whole number.\n"},
        {{"encode", "--raw", "2 929"},
         "",
         4,
         "trelvanic-cli: The raw codeword 929 (codeword 2) is outside 0 to 928.\n"},
        {{"encode", "--raw", "-1"},
         "",
         4,
         "trelvanic-cli: The raw codeword -1 (codeword 1) is outside 0 to 928.\n"},
        {{"encode", "--raw", "927" + Repeated(" 1", 926)},
         "",
         4,
         "trelvanic-cli: The raw codewords were refused: give 1 to 926 codewords, the first equal "
         "to their "
         "number, each from 0 to 928.\n"},
        {{"encode", "--raw", "1" + Repeated(" 1", 928)},
         "",
         4,
         "trelvanic-cli: More than 928 raw codewords were given.\n"},
        // Input and output.
        {{"encode", missing},
         "",
         1,
         "trelvanic-cli: Cannot read \"" + missing + "\": No such file or directory.\n"},
        {{"encode", dir.path().toStdString()},
         "",
         1,
         "trelvanic-cli: Cannot read \"" + dir.path().toStdString() + "\": Is a directory.\n"},
        // The command line.
        {{"encode", "--colour"}, "", 2, "trelvanic-cli: Unknown option \"--colour\"." + help},
        {{"encode", "--columns"},
         "",
         2,
         "trelvanic-cli: The option \"--columns\" needs a value." + help},
        {{"encode", "--columns", "seven"},
         "",
         2,
         "trelvanic-cli: The option \"--columns\" needs a whole number from 1 to 30, not "
         "\"seven\"." +
             help},
        {{"encode", "--rows=91"},
         "",
         2,
         "trelvanic-cli: The option \"--rows\" needs a whole number from 3 to 90, not \"91\"." +
             help},
        {{"encode", "--level", "9"},
         "",
         2,
         "trelvanic-cli: The option \"--level\" needs a whole number from 0 to 8, not \"9\"." +
             help},
        {{"encode", "--aspect", "nan"},
         "",
         2,
         "trelvanic-cli: The option \"--aspect\" needs a number, not \"nan\"." + help},
        {{"encode", "--dot-size", "0"},
         "",
         2,
         "trelvanic-cli: The option \"--dot-size\" needs a whole number from 1 to 1000, not "
         "\"0\"." +
             help},
        {{"encode", "--text", "a", "--raw", "1"},
         "",
         2,
         "trelvanic-cli: Give one input: a file (or - for standard input), --text or --raw." +
             help},
        {{"encode", "-", "--text", "a"},
         "",
         2,
         "trelvanic-cli: Give one input: a file (or - for standard input), --text or --raw." +
             help},
        {{"encode", "a", "b"}, "", 2, "trelvanic-cli: Give one input file, not 2." + help},
        {{"encode", "--shape", "round"},
         "",
         2,
         "trelvanic-cli: The option \"--shape\" takes auto, columns, rows or rectangle, not "
         "\"round\"." +
             help},
        {{"encode", "--shape", "rectangle", "--rows", "5"},
         "",
         2,
         "trelvanic-cli: The shape \"rectangle\" needs --columns and --rows." + help},
        {{"encode", "--format", "gif"},
         "",
         2,
         "trelvanic-cli: The option \"--format\" takes info, png, svg, emf or pbm, not \"gif\"." + help},
        {{"encode", "--format", "png", "--dot-size", "200"},
         Acceptance,
         2,
         "trelvanic-cli: The picture would be 18000 x 11000 pixels, more than 16384 on a side. "
         "Choose a smaller "
         "--dot-size, --line-height or --quiet-zone.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args).substr(0, 120));
        const CliResult result = RunCli(c.Args, c.Input);
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        EXPECT_EQ(result.Err, c.Err);
        // Nothing may reach standard output on failure, not even a partial picture.
        EXPECT_EQ(result.Out, "");
    }
}

// A failed run leaves the output path as it was: no partial file, no
// temporary file, an earlier file untouched.
TEST(CliEncode, FailedRunLeavesNoPartialFile) {
    // An earlier file sits at the output path. Each failure must leave it as it was and add
    // nothing beside it.
    QTemporaryDir dir;
    const QString existing = dir.filePath("symbol.png");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    const std::string missingDir = dir.filePath("no/such/folder/out.svg").toStdString();
    // This path runs through a regular file, so its folder can never be made.
    const std::string underFile = (existing + "/out.svg").toStdString();
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string Input;
        int ExitCode;
        std::string ErrContains;
    } cases[] = {
        {"text too big",
         {"encode", "--format", "png", "-o", existing.toStdString()},
         std::string(6000, 'x'),
         3,
         ""},
        {"bad raw", {"encode", "--raw", "5 1", "-o", existing.toStdString()}, "", 4, ""},
        {"usage",
         {"encode", "--format", "png", "--output", existing.toStdString(), "--quiet-zone", "-1"},
         "",
         2,
         ""},
        {"missing folder",
         {"encode", "--format", "svg", "-o", missingDir},
         Acceptance,
         1,
         missingDir},
        {"folder under a file",
         {"encode", "--format", "svg", "-o", underFile},
         Acceptance,
         1,
         underFile},
        {"folder as output",
         {"encode", "-o", dir.path().toStdString()},
         Acceptance,
         1,
         dir.path().toStdString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const CliResult result = RunCli(c.Args, c.Input);
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        // An empty ErrContains is always found, so those cases check only the exit code and the
        // files.
        EXPECT_NE(result.Err.find(c.ErrContains), std::string::npos) << result.Err;
        // Hidden entries and folders are listed too, so a leftover temporary file or folder would
        // show.
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"symbol.png"});
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "earlier");
    }

    // Success replaces the earlier file whole.
    const CliResult result =
        RunCli({"encode", "--format", "png", "-o", existing.toStdString()}, Acceptance);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_FALSE(QImage(existing).isNull());
}

TEST(CliEncode, ReportsAFullDevice) {
    // /dev/full accepts the open but fails every write, so the tool must notice the failed write
    // rather than exit 0.
    CliResult result = RunCli({"encode", "-o", "/dev/full"}, Acceptance);
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("Cannot write \"/dev/full\""), std::string::npos) << result.Err;

    // The third argument sends the tool's standard output to /dev/full, so this checks errors when
    // writing to standard output.
    result = RunCli({"record"}, "", "/dev/full");
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Err,
              "trelvanic-cli: Cannot write to standard output: No space left on device.\n");
}

// Pictures as a scanner sees them: rendered, read back by zxing-cpp, and
// decoded to the exact record bytes, CR LF and GBK included.
QImage LoadPicture(const std::string& bytes, const std::string& format) {
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Without --module-mm a metafile's module is --dot-size pixels at 96 an inch.
    if (format == "emf") return trelvanic::test::RenderEmf(data, 96 / 25.4);
    // Any format other than png, svg or emf is read as PBM.
    if (format != "svg") return QImage::fromData(data, format == "png" ? "PNG" : "PBM");
    QSvgRenderer renderer(data);
    // An SVG that cannot be parsed gives a null image, which the callers assert against.
    if (!renderer.isValid()) return {};
    QImage image(renderer.defaultSize(), QImage::Format_RGB32);
    image.fill(Qt::red); // an unpainted pixel must not pass for white or black
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

DecodedSymbol DecodePicture(const QImage& picture) {
    // The decoder takes 8-bit grey, and the stride is passed because Qt pads rows to 32 bits.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    return trelvanic::test::DecodePDF417Image(grey.constBits(), grey.width(), grey.height(),
                                              static_cast<int>(grey.bytesPerLine()));
}

// The record holds GBK text and a CR LF title. An info run with the same columns and level gives
// row_width and rows, from which each picture's size is predicted.
TEST(CliEncode, PicturesDecodeToTheInput) {
    TDocumentFields fields;
    fields.IssuingUnit = Utf8ToGbk("某市人民政府办公厅", "test");
    fields.DocumentTitle = Utf8ToGbk("关于开展\r\n安全检查的通知", "test");
    fields.SecrecyLevel = Utf8ToGbk("秘密", "test");
    fields.DocumentDate = "20261211";
    const std::string record = BuildDocumentRecord(fields);
    const std::vector<uint8_t> expected(record.begin(), record.end());
    const std::string info = RunCli({"encode", "--columns", "7", "--level", "3"}, record).Out;
    const int rowWidth = std::stoi(InfoItems(info)["row_width"]);
    const int rows = std::stoi(InfoItems(info)["rows"]);

    const struct {
        std::string Format;
        int Dot, LineHeight, Quiet;
    } cases[] = {
        {"png", 1, 3, 2}, {"png", 3, 2, 4}, {"pbm", 1, 3, 2},
        {"pbm", 2, 4, 3}, {"svg", 1, 3, 2}, {"svg", 2, 3, 1}, {"emf", 1, 3, 2}, {"emf", 2, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format + " dot " + std::to_string(c.Dot) + " line height " +
                     std::to_string(c.LineHeight) + " quiet zone " + std::to_string(c.Quiet));
        const CliResult result =
            RunCli({"encode", "--columns", "7", "--level", "3", "--format", c.Format, "--dot-size",
                    std::to_string(c.Dot), "--line-height", std::to_string(c.LineHeight),
                    "--quiet-zone", std::to_string(c.Quiet)},
                   record);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        const QImage picture = LoadPicture(result.Out, c.Format);
        ASSERT_FALSE(picture.isNull());
        // For example, a row width of 120 modules at dot 3 with a quiet zone of 4 gives (120 + 8)
        // · 3 = 384 pixels.
        EXPECT_EQ(picture.width(), (rowWidth + 2 * c.Quiet) * c.Dot);
        EXPECT_EQ(picture.height(), (rows * c.LineHeight + 2 * c.Quiet) * c.Dot);
        EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255));                       // quiet zone
        // Every case has a quiet zone of at least one, so this pixel is the first of the start
        // pattern and not quiet zone.
        EXPECT_EQ(picture.pixel(c.Quiet * c.Dot, c.Quiet * c.Dot), qRgb(0, 0, 0)); // start pattern
        const DecodedSymbol decoded = DecodePicture(picture);
        ASSERT_TRUE(decoded.Ok) << decoded.Error;
        EXPECT_EQ(decoded.Bytes, expected);
    }
}

TEST(CliEncode, PictureFilesAreWhatBrowsersAndViewersExpect) {
    const CliResult png = RunCli({"encode", "--format", "png"}, Acceptance);
    EXPECT_EQ(png.Out.substr(0, 8), "\x89PNG\r\n\x1A\n");
    // Depth 1 shows the PNG is stored as a one-bit image, not as grey or colour.
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(png.Out)).depth(), 1); // a 1-bit image

    const CliResult pbm = RunCli({"encode", "--format", "pbm", "--quiet-zone", "0"}, Acceptance);
    // 86 modules wide, 17 rows of 3: 11 bytes a line, MSB first, 1 black.
    ASSERT_EQ(pbm.Out.substr(0, 9), "P4\n86 51\n");
    // The header is 9 bytes, followed by 51 lines of ceil(86 / 8) = 11 bytes.
    EXPECT_EQ(pbm.Out.size(), 9u + 11u * 51u);
    EXPECT_EQ(static_cast<uint8_t>(pbm.Out[9]), 0xFF); // start pattern: 8 bars

    const std::string svg = RunCli({"encode", "--format", "svg"}, Acceptance).Out;
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(svg.find("shape-rendering=\"crispEdges\""), std::string::npos);
    // The first and last "<path" are the same, so the rectangles share one element.
    EXPECT_EQ(svg.find("<path"), svg.rfind("<path")); // a single path of rectangles
}

// An inverted symbol is drawn as it is: light bars on dark, with a dark quiet
// zone; turning the picture back to dark on light must scan.
TEST(CliEncode, InvertedPicturesAreNegatives) {
    // PBM is left out. Each of these formats is loaded and checked for a black corner, which must
    // be quiet zone.
    for (const std::string format : {"png", "svg", "emf"}) {
        SCOPED_TRACE(format);
        const CliResult result =
            RunCli({"encode", "--invert", "--format", format, "--dot-size", "2"}, Acceptance);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        QImage picture = LoadPicture(result.Out, format).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
        // Turning the negative back to dark on light must give a symbol that scans to the input.
        picture.invertPixels();
        const DecodedSymbol decoded = DecodePicture(picture);
        ASSERT_TRUE(decoded.Ok) << decoded.Error;
        EXPECT_EQ(decoded.Bytes, std::vector<uint8_t>(Acceptance.begin(), Acceptance.end()));
    }
}

// A size on paper: SVG states it in millimetres, PNG as its resolution, the
// metafile as its frame; out-of-range widths are usage errors.
TEST(CliEncode, TheModuleWidthGivesThePicturesSizeOnPaper) {
    // Worked sizes: 86 · 0.33 = 28.38 mm and 51 · 0.33 = 16.83 mm. At dot size 4, 4 / 0.00033 m ≈
    // 12121 pixels a metre. The metafile frame, in hundredths of a millimetre, is 2838 by 1683.
    const std::vector<std::string> base{"encode", "--quiet-zone", "0", "--line-height", "3",
                                        "--module-mm", "0.33"};
    // The lambda checks success itself and returns standard output, so a failed run also fails the
    // picture checks that follow.
    const auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = base;
        args.insert(args.end(), extra.begin(), extra.end());
        const CliResult result = RunCli(args, Acceptance);
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        return result.Out;
    };
    // 86 modules wide, 17 rows of 3.
    const std::string svg = run({"--format", "svg"});
    EXPECT_NE(svg.find("width=\"28.38mm\" height=\"16.83mm\" viewBox=\"0 0 86 51\""),
              std::string::npos)
        << svg.substr(0, 300);
    const QImage png = QImage::fromData(QByteArray::fromStdString(run({"--format", "png", "--dot-size", "4"})));
    EXPECT_EQ(png.dotsPerMeterX(), 12121); // 4 pixels in 0.33 mm
    const QByteArray emf = QByteArray::fromStdString(run({"--format", "emf"}));
    const trelvanic::test::EmfFrame frame = trelvanic::test::EmfFrameOfBytes(emf);
    EXPECT_EQ(frame.Width, 2838);
    EXPECT_EQ(frame.Height, 1683);

    // "0.04" and "10.5" fall outside the accepted range, and "-1" and "x" are not usable widths.
    // All of them are usage errors.
    for (const std::string bad : {"0", "0.04", "10.5", "-1", "x"}) {
        const CliResult result = RunCli({"encode", "--format", "svg", "--module-mm", bad}, Acceptance);
        EXPECT_EQ(result.ExitCode, 2) << bad;
    }
}

} // namespace
