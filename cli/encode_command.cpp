// trelvanic-cli encode: bytes (a file, standard input or --text) or ready-made
// codewords (--raw) through the engine, reported as text or drawn as a picture.
#include "cli_error.h"
#include "command_line.h"
#include "command_table.h"
#include "distinct_output.h"
#include "document_record.h"
#include "output.h"
#include "pdf417.h"
#include "record_parser.h"
#include "symbol_output.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The second member tells whether the option takes a value; 'o' and 'h' are the short forms of
// --output and --help.
constexpr TOptionSpec OptionSpecs[] = {
    {"text", true},       {"raw", true},         {"columns", true},
    {"rows", true},       {"level", true},       {"shape", true},
    {"flags", true},      {"aspect", true},      {"row-height-ratio", true},
    {"invert", false},    {"format", true},      {"output", true, 'o'},
    {"dot-size", true},   {"line-height", true}, {"quiet-zone", true},
    {"module-mm", true},  {"help", false, 'h'},
};

// The largest value accepted for a picture's scale and margin; the picture's
// own size limit is checked once its symbol is known.
constexpr int32_t MaxPictureOption = 1000;

// The help text; the exit codes it lists are the ones this command's checks raise.
constexpr std::string_view Help =
    "Usage: trelvanic-cli encode [FILE | - | --text STRING | --raw \"N N ...\"] [OPTIONS]\n\n"
    "Encodes bytes as a PDF417 symbol. The input is FILE, or standard input when\n"
    "FILE is \"-\" or missing, taken byte for byte; or the bytes of --text STRING,\n"
    "unconverted; or --raw codewords in decimal, separated by blanks, the first\n"
    "being the length descriptor (the number of codewords given).\n"
    "To encode a document record: trelvanic-cli record ... | trelvanic-cli encode -\n\n"
    "Symbol:\n"
    "  --shape auto|columns|rows|rectangle\n"
    "                     what is fixed: nothing (the aspect ratio decides), the\n"
    "                     columns, the rows, or both; without --shape, the given\n"
    "                     --columns and --rows are fixed\n"
    "  --columns N        data columns, 1 to 30\n"
    "  --rows N           rows, 3 to 90\n"
    "  --level L          error-correction level 0 to 8 (default: from the data size);\n"
    "                     the engine raises it to fill the symbol\n"
    "  --aspect R         wanted height / width for --shape auto (default 0.5)\n"
    "  --row-height-ratio R  row height in module widths for --shape auto (default 3)\n"
    "  --invert           complement the bit rows (a light symbol on dark)\n"
    "  --flags N          add these engine flag bits as they are\n\n"
    "Output:\n"
    "  --format info|png|svg|emf|pbm  (default info)\n"
    "  -o, --output FILE  write to FILE (default: standard output); a failed run\n"
    "                     leaves no partial file\n"
    "  --dot-size N       pixels per module (default 1)\n"
    "  --line-height N    row height in modules (default 3)\n"
    "  --quiet-zone N     white modules on each side (default 2)\n"
    "  --module-mm X      a module's width on paper in millimetres, 0.05 to 10:\n"
    "                     the size SVG and EMF give and PNG's resolution (default:\n"
    "                     a pixel is 1/96 inch, 0.2646 mm)\n"
    "  -h, --help         print this help\n\n"
    "The info format prints one item a line: error, rows, columns, level,\n"
    "data_length (input bytes; 0 for --raw), row_width (modules), codewords (all\n"
    "rows x columns, decimal), then \"row HEX\" per symbol row: its packed bit-row\n"
    "bytes in uppercase hexadecimal, most significant bit first, a set bit a bar.\n"
    "Pictures draw a set bit black: PNG is 1-bit, SVG is one path of rectangles,\n"
    "EMF an enhanced metafile of rectangles, PBM is binary (P4). Every picture of\n"
    "bytes is read back before it is written; one that does not read back as them\n"
    "is not written (exit 7).\n\n"
    "Exit codes: 0 success, 1 input or output failure, 2 usage error,\n"
    "3 the text is too big, 4 bad raw codewords, 7 the picture did not read back.\n";

// Reads one more byte than the engine accepts, so that an input that is too
// long reaches the engine's own check without being read whole.
std::string ReadInput(std::string_view path) {
    // "-" selects standard input, which is read but never closed, unlike a named file.
    const bool standardInput = path == "-";
    const std::string name = standardInput ? "standard input" : "\"" + std::string(path) + "\"";
    std::FILE* file = standardInput ? stdin : std::fopen(std::string(path).c_str(), "rb");
    if (file == nullptr) {
        throw CliError(ExitCode::Failure,
                       "Cannot read " + name + ": " + std::strerror(errno) + ".");
    }
    // The buffer is one byte larger than the engine accepts, and it is filled by a single fread.
    // For example, with a limit of N bytes, a file of N + 5 bytes yields N + 1 bytes, which the
    // engine then refuses as too big.
    std::string bytes(PDF417MaxDataLength + 1, '\0');
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    // errno is saved before fclose, which could change it.
    const int error = errno;
    if (!standardInput) std::fclose(file);
    if (failed)
        throw CliError(ExitCode::Failure,
                       "Cannot read " + name + ": " + std::strerror(error) + ".");
    // The string is shrunk to what was actually read; an empty input gives an empty string.
    bytes.resize(read);
    return bytes;
}

// Splits the text on blanks and parses each token as a decimal int32 with from_chars; the whole
// token must be consumed. For " 3 900 1\n" it stores 3, 900, 1 and a count of 3. "+5" is refused
// because from_chars takes no plus sign, and "-1" parses but fails the range check. A text of only
// blanks leaves the count at 0.
void SetRawCodewords(TPDF417Param& param, std::string_view text) {
    int32_t count = 0;
    constexpr std::string_view Blanks = " \t\r\n";
    for (size_t pos = text.find_first_not_of(Blanks); pos != std::string_view::npos;
         pos = text.find_first_not_of(Blanks, pos)) {
        // find_first_of gives npos for the last token; min clamps it to the text's end.
        const size_t end = std::min(text.find_first_of(Blanks, pos), text.size());
        const std::string_view token = text.substr(pos, end - pos);
        pos = end;
        // The position in messages counts from 1.
        const std::string where = " (codeword " + std::to_string(count + 1) + ")";
        int32_t value = 0;
        const auto [stop, error] =
            std::from_chars(token.data(), token.data() + token.size(), value);
        if (error != std::errc() || stop != token.data() + token.size()) {
            throw CliError(ExitCode::BadCodewords, "The raw codeword \"" + std::string(token) +
                                                       "\"" + where + " is not a whole number.");
        }
        if (value < 0 || value > PDF417MaxCodewordValue) {
            throw CliError(ExitCode::BadCodewords,
                           "The raw codeword " + std::string(token) + where + " is outside 0 to " +
                               std::to_string(PDF417MaxCodewordValue) + ".");
        }
        // The limit is checked before storing, so at most PDF417MaxCodewords entries are ever
        // written into Codewords.
        if (count == PDF417MaxCodewords) {
            throw CliError(ExitCode::BadCodewords, "More than " +
                                                       std::to_string(PDF417MaxCodewords) +
                                                       " raw codewords were given.");
        }
        param.Codewords[count++] = value;
    }
    param.CodewordCount = count;
}

// Ties a --shape name to the engine flags it sets and to the option names quoted when one is
// missing.
struct TShape {
    std::string_view Name;
    uint32_t Flags;
    std::string_view Needs; // the options that the shape fixes
};

constexpr TShape Shapes[] = {
    {"auto", 0, ""},
    {"columns", efFixedColumns, "--columns"},
    {"rows", efFixedRows, "--rows"},
    {"rectangle", efFixedRectangle, "--columns and --rows"},
};

// Without --shape, the dimensions given are the ones fixed.
uint32_t ShapeFlags(const TCommandLine& line) {
    // The default shape follows the dimensions given. For example, --columns 5 alone selects
    // "columns" and efFixedColumns, and both options select "rectangle". An explicit --shape must
    // still have its dimensions, so --shape rectangle without --rows fails.
    const bool columns = line.Has("columns");
    const bool rows = line.Has("rows");
    const std::string name = line.Value("shape").value_or(columns && rows ? "rectangle"
                                                          : columns       ? "columns"
                                                          : rows          ? "rows"
                                                                          : "auto");
    for (const TShape& shape : Shapes) {
        if (shape.Name != name) continue;
        // efFixedRectangle counts as fixing both dimensions.
        const bool needsColumns = (shape.Flags & (efFixedColumns | efFixedRectangle)) != 0;
        const bool needsRows = (shape.Flags & (efFixedRows | efFixedRectangle)) != 0;
        if ((needsColumns && !columns) || (needsRows && !rows)) {
            line.Fail("The shape \"" + name + "\" needs " + std::string(shape.Needs) + ".");
        }
        return shape.Flags;
    }
    // Reached only when the name matched no entry of Shapes.
    line.Fail("The option \"--shape\" takes auto, columns, rows or rectangle, not \"" + name +
              "\".");
}

// "info" never reaches this function; the caller handles it before asking for a picture format.
TPictureFormat PictureFormat(const TCommandLine& line, const std::string& format) {
    if (format == "png") return TPictureFormat::Png;
    if (format == "svg") return TPictureFormat::Svg;
    if (format == "emf") return TPictureFormat::Emf;
    if (format == "pbm") return TPictureFormat::Pbm;
    line.Fail("The option \"--format\" takes info, png, svg, emf or pbm, not \"" + format +
              "\".");
}

// Releases the engine's bit rows however the command ends.
struct TEncodedParam {
    TPDF417Param Param{};
    // PDF417InitParam fills the defaults that the command line later keeps through value_or, such
    // as AspectRatio and RowHeightRatio. It therefore has to run before any option is applied.
    TEncodedParam() { PDF417InitParam(&Param); }
    ~TEncodedParam() { PDF417FreeParam(&Param); }
    // Copying is deleted so PDF417FreeParam runs exactly once for each initialised parameter
    // block.
    TEncodedParam(const TEncodedParam&) = delete;
    TEncodedParam& operator=(const TEncodedParam&) = delete;
};

// A record whose values hold carets: the symbol carries it, but an office
// reading it back cannot tell the fields apart.
void WarnOfAmbiguousRecord(std::string_view input) {
    // Only input that begins with BarcodeVersion and a caret is parsed as a document record; any
    // other bytes skip the check.
    if (!input.starts_with(std::string(BarcodeVersion) + "^")) return;
    const TParsedRecord parsed = ParseDocumentRecord(input);
    // Only the last problem of the parse is printed as the warning.
    if (parsed.Ambiguous) PrintWarnings({parsed.Problems.back()});
}

} // namespace

// Checks every option, reads the input, encodes, then writes either the info text or a picture
// that has been read back.
void RunEncodeCommand(std::span<const std::string> args) {
    const TCommandLine line("encode", args, OptionSpecs);
    if (line.Has("help")) {
        WriteOutput({}, Help);
        return;
    }
    const std::vector<std::string>& files = line.Positionals();
    if (files.size() > 1)
        line.Fail("Give one input file, not " + std::to_string(files.size()) + ".");
    // The bools add as 0 or 1, so a file together with --text sums to 2 and is refused.
    if (files.size() + line.Has("text") + line.Has("raw") > 1) {
        line.Fail("Give one input: a file (or - for standard input), --text or --raw.");
    }

    // Everything the command line can get wrong is checked before any input is read.
    TEncodedParam encoded;
    TPDF417Param& param = encoded.Param;
    // The flags start from the shape, and the level, invert and --flags bits are ORed on top.
    param.Flags = ShapeFlags(line);
    // An absent dimension is stored as 0.
    param.Columns = line.Integer("columns", PDF417MinColumns, PDF417MaxColumns).value_or(0);
    param.Rows = line.Integer("rows", PDF417MinRows, PDF417MaxRows).value_or(0);
    // A level is passed to the engine only together with efUseErrorLevel.
    if (const std::optional<int32_t> level = line.Integer("level", 0, PDF417MaxErrorLevelValue)) {
        param.Flags |= efUseErrorLevel;
        param.ErrorLevel = *level;
    }
    if (line.Has("invert")) param.Flags |= efInvertBitmap;
    // The range 0 to INT32_MAX keeps the value non-negative before the cast, so --flags can never
    // set the top bit.
    param.Flags |= static_cast<uint32_t>(
        line.Integer("flags", 0, std::numeric_limits<int32_t>::max()).value_or(0));
    param.AspectRatio = line.Real("aspect").value_or(param.AspectRatio);
    param.RowHeightRatio = line.Real("row-height-ratio").value_or(param.RowHeightRatio);
    const std::string format = line.Value("format").value_or("info");
    // Checked here, before any input is read.
    const bool picture = format != "info";
    // The default TPictureFormat is never used, because info output does not draw a picture.
    const TPictureFormat pictureFormat = picture ? PictureFormat(line, format) : TPictureFormat{};
    TPictureLayout layout;
    layout.DotSize = line.Integer("dot-size", 1, MaxPictureOption).value_or(layout.DotSize);
    layout.LineHeight =
        line.Integer("line-height", 1, MaxPictureOption).value_or(layout.LineHeight);
    layout.QuietZone = line.Integer("quiet-zone", 0, MaxPictureOption).value_or(layout.QuietZone);
    const std::optional<double> moduleMillimetres = ModuleMillimetres(line);
    const std::string output = line.Value("output").value_or("");
    // The positional input file is named "" here, and --output may not be the same file.
    RefuseOutputOverInput(
        line, {{"", files.empty() ? std::nullopt : std::optional<std::string>(files.front())}},
        {{"output", output}});

    std::string input;
    // With --raw, input stays empty, so WarnOfAmbiguousRecord returns at once.
    if (const std::optional<std::string> raw = line.Value("raw")) {
        param.Flags |= efRawCodewords;
        SetRawCodewords(param, *raw);
    } else {
        if (const std::optional<std::string> text = line.Value("text")) {
            input = *text;
        } else {
            input = ReadInput(files.empty() ? "-" : files.front());
        }
        // param.Data points into input, which lives until the function returns, past both
        // PDF417Encode and SymbolPicture.
        param.Data = reinterpret_cast<const uint8_t*>(input.data());
        param.DataLength = static_cast<int32_t>(input.size());
    }

    PDF417Encode(&param);
    // Engine errors are thrown before any output, so a refused input writes nothing.
    ThrowOnEngineError(param);
    WarnOfAmbiguousRecord(input);
    // Raw codewords mean no bytes of their own to compare the picture with.
    const std::optional<std::string_view> meant =
        line.Has("raw") ? std::nullopt : std::optional<std::string_view>(input);
    // An empty output path sends the result to standard output.
    WriteOutput(output, picture ? SymbolPicture(param, layout, pictureFormat, moduleMillimetres,
                                                meant)
                                : SymbolInfo(param));
}
