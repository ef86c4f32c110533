/*
 * Encodes and decodes the bytes passed between the program and the page reader process. For one
 * page this is a size header with raw pixels, answered by symbols or an error. For a file it is
 * framed messages: a kind byte, a 32-bit length, then the body. Writers copy each field's bytes as
 * the machine holds them, through Append and Put. Readers check every length against what remains
 * before copying and give nothing on any mismatch. TReaderMessages buffers the reader's output;
 * NextRaw cuts out one whole frame and ParseBody checks it against its kind, and a failure in
 * either sets a flag that stops all later messages.
 */
#include "page_exchange.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Far above any page the scan limits let through (120 megapixels), and
// still a size a 32-bit process can allocate.
constexpr int64_t MaxExchangedPixels = int64_t{1} << 30;

void Append(std::string& out, const void* data, size_t size) {
    out.append(static_cast<const char*>(data), size);
}

} // namespace

// Width's bytes come first and Height's follow right after them, which is the order
// PageOfRequestHeader reads back.
std::array<char, PageRequestHeaderSize> PageRequestHeader(const TGrayPage& page) {
    std::array<char, PageRequestHeaderSize> header;
    std::memcpy(header.data(), &page.Width, sizeof page.Width);
    std::memcpy(header.data() + sizeof page.Width, &page.Height, sizeof page.Height);
    return header;
}

std::optional<TGrayPage>
PageOfRequestHeader(const std::array<char, PageRequestHeaderSize>& header) {
    TGrayPage page;
    std::memcpy(&page.Width, header.data(), sizeof page.Width);
    std::memcpy(&page.Height, header.data() + sizeof page.Width, sizeof page.Height);
    // The product is taken in 64 bits so it cannot overflow. For example, 40000 x 30000 = 1.2e9 is
    // over 2^30 = 1,073,741,824 and gives nothing, so the reader never allocates for it. Zero or
    // negative sides are refused too.
    if (page.Width <= 0 || page.Height <= 0 ||
        int64_t{page.Width} * page.Height > MaxExchangedPixels)
        return std::nullopt;
    page.Pixels.resize(static_cast<size_t>(int64_t{page.Width} * page.Height));
    return page;
}

// Each symbol is an 8-byte length, its bytes, one flag character and its Corners copied raw. An
// empty list gives just "S", which ParsePageAnswer reads as no symbols.
std::string SymbolsAnswer(const std::vector<TFoundSymbol>& symbols) {
    std::string out = "S";
    for (const TFoundSymbol& symbol : symbols) {
        const uint64_t size = symbol.Bytes.size();
        Append(out, &size, sizeof size);
        out += symbol.Bytes;
        out += symbol.EciProtocol ? '1' : '0';
        Append(out, symbol.Corners.data(), sizeof symbol.Corners);
    }
    return out;
}

std::string ErrorAnswer(std::string_view message) {
    return "E" + std::string(message);
}

// A leading 'E' makes an error answer whatever follows, even nothing. Any first character other
// than 'E' or 'S' is malformed.
std::optional<TPageAnswer> ParsePageAnswer(std::string_view in) {
    if (in.empty()) return std::nullopt;
    TPageAnswer answer;
    if (in[0] == 'E') {
        answer.Error = std::string(in.substr(1));
        return answer;
    }
    if (in[0] != 'S') return std::nullopt;
    in.remove_prefix(1);
    while (!in.empty()) {
        uint64_t size = 0;
        if (in.size() < sizeof size) return std::nullopt;
        std::memcpy(&size, in.data(), sizeof size);
        in.remove_prefix(sizeof size);
        TFoundSymbol symbol;
        constexpr size_t trailer = 1 + sizeof symbol.Corners;
        // The test is written as size > rest - trailer, not size + trailer > rest, so a huge
        // length read from the data cannot overflow. The first check keeps the subtraction from
        // wrapping.
        if (in.size() < trailer || size > in.size() - trailer) return std::nullopt;
        symbol.Bytes.assign(in.substr(0, size));
        in.remove_prefix(size);
        // Indexing in[0] is in range here because at least the trailer's bytes were proven to
        // remain.
        if (in[0] != '0' && in[0] != '1') return std::nullopt;
        symbol.EciProtocol = in[0] == '1';
        in.remove_prefix(1);
        std::memcpy(symbol.Corners.data(), in.data(), sizeof symbol.Corners);
        in.remove_prefix(sizeof symbol.Corners);
        answer.Symbols.push_back(std::move(symbol));
    }
    return answer;
}

namespace {

// A page's symbols and their cuts (each at most a few megapixels) come far
// below this; anything longer is a reader gone wrong.
constexpr uint32_t MaxMessageBytes = uint32_t{256} << 20;
// One byte for the kind and four for the body's length.
constexpr size_t FrameHeaderSize = 1 + sizeof(uint32_t);

template <typename T> void Put(std::string& out, T value) {
    Append(out, &value, sizeof value);
}

template <typename T> bool Take(std::string_view& in, T& value) {
    if (in.size() < sizeof value) return false;
    std::memcpy(&value, in.data(), sizeof value);
    in.remove_prefix(sizeof value);
    return true;
}

bool TakeBytes(std::string_view& in, size_t size, std::string& bytes) {
    if (in.size() < size) return false;
    bytes.assign(in.substr(0, size));
    in.remove_prefix(size);
    return true;
}

// The length is cut to 32 bits; NextRaw refuses any frame above MaxMessageBytes, so a body longer
// than that never gets through.
std::string Framed(EReaderSays kind, std::string_view body) {
    std::string out(1, static_cast<char>(kind));
    Put(out, static_cast<uint32_t>(body.size()));
    out += body;
    return out;
}

std::string PageAndText(int32_t page, std::string_view text) {
    std::string body;
    Put(body, page);
    return body.append(text);
}

// Zero sides are allowed and take no pixels. Each side is widened before the multiply, so the
// product cannot overflow, and it must fit in what is left of the body.
bool TakePicture(std::string_view& in, TGrayPage& picture) {
    if (!Take(in, picture.Width) || !Take(in, picture.Height) || picture.Width < 0 ||
        picture.Height < 0)
        return false;
    const uint64_t size = uint64_t(uint32_t(picture.Width)) * uint32_t(picture.Height);
    if (size > in.size()) return false;
    picture.Pixels.assign(in.begin(), in.begin() + static_cast<ptrdiff_t>(size));
    in.remove_prefix(static_cast<size_t>(size));
    return true;
}

std::optional<TReaderMessage> ParseBody(EReaderSays kind, std::string_view body) {
    TReaderMessage message;
    message.Kind = kind;
    switch (kind) {
    case EReaderSays::FileDone:
        if (!body.empty()) return std::nullopt;
        return message;
    case EReaderSays::FileFailed:
        message.Message = body;
        return message;
    case EReaderSays::PageBegun:
        // A PageBegun body is exactly one positive page number; any extra byte makes it malformed.
        if (!Take(body, message.Page) || !body.empty() || message.Page <= 0) return std::nullopt;
        return message;
    case EReaderSays::PageFailed:
        // Whatever follows the page number is the message, and it may be empty.
        if (!Take(body, message.Page) || message.Page <= 0) return std::nullopt;
        message.Message = body;
        return message;
    case EReaderSays::PageRead: {
        uint32_t count = 0;
        uint8_t withCuts = 0;
        if (!Take(body, message.Page) || message.Page <= 0 || !Take(body, count) ||
            !Take(body, withCuts))
            return std::nullopt;
        for (uint32_t i = 0; i < count; ++i) {
            TFoundSymbol symbol;
            uint64_t size = 0;
            uint8_t eciProtocol = 0;
            // The flag byte must be 0 or 1, matching what PageReadMessage writes from the bool.
            if (!Take(body, size) || size > body.size() || !TakeBytes(body, size, symbol.Bytes) ||
                !Take(body, eciProtocol) || eciProtocol > 1 || !Take(body, symbol.Corners))
                return std::nullopt;
            symbol.EciProtocol = eciProtocol == 1;
            message.Symbols.push_back(std::move(symbol));
            // A cut follows a symbol only when the sender set the flag, so either every symbol has
            // a cut or none does.
            if (withCuts == 0) continue;
            TSymbolCut cut;
            if (!TakePicture(body, cut.Picture) || !Take(body, cut.Corners)) return std::nullopt;
            message.Cuts.push_back(std::move(cut));
        }
        // Leftover bytes mean the count and the body disagree, so the whole message is refused.
        if (!body.empty()) return std::nullopt;
        return message;
    }
    // A request goes only from program to reader, so a reader sending one is malformed.
    case EReaderSays::Request:
        break;
    }
    return std::nullopt;
}

} // namespace

std::string FileRequestMessage(const TFileRequest& request) {
    std::string body;
    Put(body, request.Limits);
    Put(body, request.FirstPage);
    Put(body, request.PageStep);
    Put(body, static_cast<uint8_t>(request.WithCuts));
    body += request.Name;
    return Framed(EReaderSays::Request, body);
}

// FirstPage and PageStep must be positive. The name is all the remaining bytes and may be empty.
std::optional<TFileRequest> ParseFileRequest(std::string_view body) {
    TFileRequest request;
    uint8_t withCuts = 0;
    if (!Take(body, request.Limits) || !Take(body, request.FirstPage) ||
        !Take(body, request.PageStep) || !Take(body, withCuts) || request.FirstPage <= 0 ||
        request.PageStep <= 0)
        return std::nullopt;
    request.WithCuts = withCuts != 0;
    request.Name = body;
    return request;
}

std::string PageBegunMessage(int32_t page) {
    std::string body;
    Put(body, page);
    return Framed(EReaderSays::PageBegun, body);
}

std::string PageReadMessage(int32_t page, const std::vector<TFoundSymbol>& symbols,
                            const std::vector<TSymbolCut>& cuts) {
    // Cuts are sent only when there is one for each symbol. Otherwise the flag is 0 and none are
    // written, so a mismatch drops the cuts instead of breaking the framing.
    const bool withCuts = !symbols.empty() && cuts.size() == symbols.size();
    std::string body;
    Put(body, page);
    Put(body, static_cast<uint32_t>(symbols.size()));
    Put(body, static_cast<uint8_t>(withCuts));
    for (size_t i = 0; i < symbols.size(); ++i) {
        Put(body, static_cast<uint64_t>(symbols[i].Bytes.size()));
        body += symbols[i].Bytes;
        Put(body, static_cast<uint8_t>(symbols[i].EciProtocol));
        Put(body, symbols[i].Corners);
        if (!withCuts) continue;
        Put(body, cuts[i].Picture.Width);
        Put(body, cuts[i].Picture.Height);
        Append(body, cuts[i].Picture.Pixels.data(), cuts[i].Picture.Pixels.size());
        Put(body, cuts[i].Corners);
    }
    return Framed(EReaderSays::PageRead, body);
}

std::string PageFailedMessage(int32_t page, std::string_view message) {
    return Framed(EReaderSays::PageFailed, PageAndText(page, message));
}

std::string FileFailedMessage(std::string_view message) {
    return Framed(EReaderSays::FileFailed, message);
}

std::string FileDoneMessage() {
    return Framed(EReaderSays::FileDone, {});
}

// An incomplete frame gives nothing and takes nothing, so a later Append can complete it. Once
// garbled, the reader stays garbled.
std::optional<std::pair<EReaderSays, std::string>> TReaderMessages::NextRaw() {
    if (FGarbled) return std::nullopt;
    const std::string_view rest = std::string_view(FBuffer).substr(FStart);
    if (rest.size() < FrameHeaderSize) return std::nullopt;
    uint32_t size = 0;
    std::memcpy(&size, rest.data() + 1, sizeof size);
    // The length is checked before waiting for the body, so a header claiming gigabytes marks the
    // stream garbled at once instead of buffering without end.
    if (size > MaxMessageBytes) {
        FGarbled = true;
        return std::nullopt;
    }
    if (rest.size() - FrameHeaderSize < size) return std::nullopt;
    std::pair<EReaderSays, std::string> raw{static_cast<EReaderSays>(rest[0]),
                                            std::string(rest.substr(FrameHeaderSize, size))};
    FStart += FrameHeaderSize + size;
    // What was taken is dropped once it is most of the buffer.
    if (FStart > FBuffer.size() / 2) {
        // Compacting only past half keeps the cost of erasing roughly in proportion to the bytes
        // consumed.
        FBuffer.erase(0, FStart);
        FStart = 0;
    }
    return raw;
}

std::optional<TReaderMessage> TReaderMessages::Next() {
    std::optional<std::pair<EReaderSays, std::string>> raw = NextRaw();
    if (!raw) return std::nullopt;
    std::optional<TReaderMessage> message = ParseBody(raw->first, raw->second);
    // Next gives nothing both while a message is incomplete and once the stream is garbled; only
    // Garbled() tells the two apart.
    if (!message) FGarbled = true;
    return message;
}
