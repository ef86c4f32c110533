#include "isolated_scan_file.h"

#include "companion_program.h"
#include "exception.h"
#include "page_exchange.h"
#include "page_reader_process.h"
#include "reader_stop.h"
#include "scan_pages.h"
#include "scan_source.h"
#include "untrusted_file.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <exception>
#include <string>
#include <utility>
#include <variant>

#ifdef _WIN32

// On Windows the pages are read in the program itself.
void ReadScanFileIsolated(const std::filesystem::path& path, const TScanLimits& limits,
                          const TIsolatedPageHandler& onPage, const TIsolatedReading& how) {
    const std::string name = ScanFileName(path);
    ReadScanFile(path, limits, [&](int32_t page, const TGrayPage& picture) {
        if (how.Stop && how.Stop->Stopped()) return false;
        if (how.OnPageBegin) how.OnPageBegin(page);
        TIsolatedPage read{page, {}, {}, std::nullopt};
        try {
            read.Symbols = FindSymbols(picture);
            if (how.WithCuts)
                for (const TFoundSymbol& symbol : read.Symbols)
                    read.Cuts.push_back(CutAroundSymbol(picture, symbol.Corners));
        } catch (const std::exception& error) {
            read.Error = ReadFaultMessage(name, page, error.what());
        }
        onPage(std::move(read));
        return true;
    });
}

#else

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

std::string SecondsText(int32_t seconds) {
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

class TFileFd {
public:
    explicit TFileFd(int fd) : FFd(fd) {}
    ~TFileFd() { ::close(FFd); }
    TFileFd(const TFileFd&) = delete;
    TFileFd& operator=(const TFileFd&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

// How one run of the reader ended.
struct TRunEnd {
    enum class EWhy { Done, Crashed, PageTime, FileTime, Stopped };
    EWhy Why = EWhy::Done;
    std::string Reason;    // for Crashed
    int32_t LastPage = 0;  // the last page begun, 0 for none
    bool LastSent = false; // that page's result was handed over
};

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        // A reader already gone tells why by how it ended.
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

class TFileReading {
public:
    TFileReading(std::string name, const TScanLimits& limits, const TIsolatedPageHandler& onPage,
                 const TIsolatedReading& how, std::filesystem::path program, int file)
        : FName(std::move(name)), FLimits(limits), FOnPage(onPage), FHow(how),
          FProgram(std::move(program)), FFile(file),
          FFileDeadline(TClock::now() + std::chrono::seconds(limits.FileSeconds)) {}

    void Read() {
        for (int32_t first = 1;;) {
            const TRunEnd end = Run(first);
            switch (end.Why) {
            case TRunEnd::EWhy::Done:
            case TRunEnd::EWhy::Stopped:
                return;
            case TRunEnd::EWhy::FileTime:
                throw Exception(ReadFaultMessage(
                    FName, 0,
                    "reading it took longer than the limit of " + SecondsText(FLimits.FileSeconds) +
                        (end.LastPage > 1 ? "; the pages from page " +
                                                std::to_string(end.LastPage) + " on were not read"
                                          : "")));
            case TRunEnd::EWhy::PageTime:
            case TRunEnd::EWhy::Crashed:
                break;
            }
            const std::string reason = end.Why == TRunEnd::EWhy::PageTime
                                           ? "reading the page took longer than the limit of " +
                                                 SecondsText(FLimits.PageSeconds)
                                           : end.Reason;
            // Before any page: the file itself is what the reader cannot read.
            if (end.LastPage == 0) throw Exception(ReadFaultMessage(FName, 0, reason));
            if (!end.LastSent)
                FOnPage({end.LastPage, {}, {}, ReadFaultMessage(FName, end.LastPage, reason)});
            first = end.LastPage + 1;
        }
    }

private:
    TRunEnd Run(int32_t first) {
        TRunEnd end;
        std::optional<TPageReaderProcess> reader;
        try {
            reader.emplace(FProgram, std::vector<std::string>{std::string(FileModeArgument)}, FFile,
                           FHow.Stop);
        } catch (const Exception& error) {
            throw Exception(ReadFaultMessage(FName, 0, error.what()));
        }
        TFileRequest request{FLimits, first, FHow.WithCuts, FName};
        // The request is far smaller than the socket's buffer.
        SendAll(reader->Socket(), FileRequestMessage(request));
        // Opening the file counts towards its first page.
        TClock::time_point pageDeadline = TClock::now() + std::chrono::seconds(FLimits.PageSeconds);
        TReaderMessages messages;
        std::array<char, 65536> buffer;
        const auto failed = [&](std::string reason) {
            reader->Kill();
            reader->Wait();
            end.Why =
                FHow.Stop && FHow.Stop->Stopped() ? TRunEnd::EWhy::Stopped : TRunEnd::EWhy::Crashed;
            end.Reason = std::move(reason);
            return end;
        };
        for (;;) {
            const TClock::time_point now = TClock::now();
            const TClock::time_point deadline = std::min(pageDeadline, FFileDeadline);
            if (now >= deadline) {
                reader->Kill();
                reader->Wait();
                end.Why =
                    deadline == FFileDeadline ? TRunEnd::EWhy::FileTime : TRunEnd::EWhy::PageTime;
                return end;
            }
            pollfd wait{reader->Socket(), POLLIN, 0};
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
            const int ready = ::poll(&wait, 1, static_cast<int>(std::min<int64_t>(left, 60'000)));
            if (ready < 0 && errno != EINTR) return failed("the barcode reader cannot be heard");
            if (ready <= 0) continue;
            const ssize_t got = ::recv(reader->Socket(), buffer.data(), buffer.size(), 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                const int status = reader->Wait();
                return failed(WIFEXITED(status) && WEXITSTATUS(status) == 0
                                  ? "the barcode reader gave no whole answer"
                                  : HowTheReaderEnded(status));
            }
            messages.Append({buffer.data(), static_cast<size_t>(got)});
            while (std::optional<TReaderMessage> message = messages.Next()) {
                switch (message->Kind) {
                case EReaderSays::PageBegun:
                    if (message->Page < first || message->Page <= end.LastPage)
                        return failed("the barcode reader gave no whole answer");
                    end.LastPage = message->Page;
                    end.LastSent = false;
                    if (FHow.OnPageBegin) FHow.OnPageBegin(end.LastPage);
                    pageDeadline = TClock::now() + std::chrono::seconds(FLimits.PageSeconds);
                    break;
                case EReaderSays::PageRead:
                case EReaderSays::PageFailed:
                    if (message->Page != end.LastPage || end.LastSent ||
                        (FHow.WithCuts && message->Cuts.size() != message->Symbols.size()))
                        return failed("the barcode reader gave no whole answer");
                    end.LastSent = true;
                    FOnPage({message->Page, std::move(message->Symbols), std::move(message->Cuts),
                             message->Kind == EReaderSays::PageFailed
                                 ? std::optional<std::string>(message->Message)
                                 : std::nullopt});
                    break;
                case EReaderSays::FileFailed:
                    reader->Wait();
                    throw Exception(message->Message);
                case EReaderSays::FileDone:
                    reader->Wait();
                    return end;
                case EReaderSays::Request:
                    return failed("the barcode reader gave no whole answer");
                }
            }
            if (messages.Garbled()) return failed("the barcode reader gave no whole answer");
        }
    }

    const std::string FName;
    const TScanLimits& FLimits;
    const TIsolatedPageHandler& FOnPage;
    const TIsolatedReading& FHow;
    const std::filesystem::path FProgram;
    const int FFile;
    const TClock::time_point FFileDeadline;
};

} // namespace

void ReadScanFileIsolated(const std::filesystem::path& path, const TScanLimits& limits,
                          const TIsolatedPageHandler& onPage, const TIsolatedReading& how) {
    const std::string name = ScanFileName(path);
    const TScanSource source{{}, name, limits};
    std::variant<int, TUntrustedFileFault> opened = TryOpenUntrustedFile(path, limits.MaxFileBytes);
    if (const auto* fault = std::get_if<TUntrustedFileFault>(&opened)) FailToOpen(source, *fault);
    const TFileFd file(std::get<int>(opened));
    std::filesystem::path program = how.Program;
    if (program.empty()) {
        const std::optional<std::filesystem::path> found = FindCompanionProgram(PageReaderName);
        if (!found)
            FailToRead(source, 0,
                       "the barcode reader \"" + std::string(PageReaderName) +
                           "\" is not installed beside the program");
        program = *found;
    }
    TFileReading(name, limits, onPage, how, program, file.Get()).Read();
}

#endif
