#include "page_exchange.h"

#include <cstdint>
#include <cstring>

namespace {

// Far above any page the scan limits let through (120 megapixels), and
// still a size a 32-bit process can allocate.
constexpr int64_t MaxExchangedPixels = int64_t{1} << 30;

void Append(std::string& out, const void* data, size_t size) {
    out.append(static_cast<const char*>(data), size);
}

} // namespace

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
    if (page.Width <= 0 || page.Height <= 0 ||
        int64_t{page.Width} * page.Height > MaxExchangedPixels)
        return std::nullopt;
    page.Pixels.resize(static_cast<size_t>(int64_t{page.Width} * page.Height));
    return page;
}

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
        if (in.size() < trailer || size > in.size() - trailer) return std::nullopt;
        symbol.Bytes.assign(in.substr(0, size));
        in.remove_prefix(size);
        if (in[0] != '0' && in[0] != '1') return std::nullopt;
        symbol.EciProtocol = in[0] == '1';
        in.remove_prefix(1);
        std::memcpy(symbol.Corners.data(), in.data(), sizeof symbol.Corners);
        in.remove_prefix(sizeof symbol.Corners);
        answer.Symbols.push_back(std::move(symbol));
    }
    return answer;
}
