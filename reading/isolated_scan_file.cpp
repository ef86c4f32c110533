/*
 * Reads a scan file's pages and finds their symbols: on Windows in this process, elsewhere in
 * separate page-reader processes that are given the open file descriptor and a request naming a
 * first page and a step. On POSIX the pages are split over one or more lanes, each a thread
 * running TFileReading. A lane starts a reader, follows its messages under a per-page and a
 * per-file deadline, and starts a new reader past a page that crashed or ran out of time. Lanes
 * post begun and read pages into TLanes under its mutex, and the calling thread takes them out in
 * page order for onPage. A local TReaderStop, linked to the caller's, ends every reader however
 * the reading ends.
 */
#include "isolated_scan_file.h"

#include "companion_program.h"
#include "exception.h"
#include "page_exchange.h"
#include "page_reader_process.h"
#include "reader_stop.h"
#include "scan_format.h"
#include "scan_pages.h"
#include "scan_source.h"
#include "untrusted_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#ifdef _WIN32

// Always one: the Windows reading below has no lanes and reads page after page on the calling
// thread.
int32_t ConcurrentScanReaders() {
    return 1;
}

// On Windows the pages are read in the program itself.
void ReadScanFileIsolated(const std::filesystem::path& path, const TScanLimits& limits,
                          const TIsolatedPageHandler& onPage, const TIsolatedReading& how) {
    const std::string name = ScanFileName(path);
    ReadScanFile(path, limits, [&](int32_t page, const TGrayPage& picture) {
        // The stop is checked before each page, so it takes effect between pages. Returning false
        // ends ReadScanFile's loop, and the page not yet begun is neither announced nor handed
        // over.
        if (how.Stop && how.Stop->Stopped()) return false;
        if (how.OnPageBegin) how.OnPageBegin(page);
        TIsolatedPage read{page, {}, {}, std::nullopt};
        try {
            read.Symbols = FindSymbols(picture);
            if (how.WithCuts)
                for (const TFoundSymbol& symbol : read.Symbols)
                    read.Cuts.push_back(CutAroundSymbol(picture, symbol.Corners));
        } catch (const std::exception& error) {
            // A fault in finding or cutting becomes this page's Error instead of ending the file,
            // so the next pages are still read. If a cut throws, the symbols and the cuts made
            // before it stay in the page.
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

// Gives "1 second" or "2 seconds". It is used in both the page and the file time-limit messages.
std::string SecondsText(int32_t seconds) {
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// Owns a descriptor and closes it when destroyed. Copying is deleted, so each descriptor is closed
// once.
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
    // Done is a FileDone message; Crashed covers a reader that died, went silent or sent what
    // cannot be a whole answer; PageTime and FileTime mean a deadline passed and the reader was
    // killed; Stopped means the stop was set when the run failed.
    enum class EWhy { Done, Crashed, PageTime, FileTime, Stopped };
    EWhy Why = EWhy::Done;
    std::string Reason;    // for Crashed
    int32_t LastPage = 0;  // the last page begun, 0 for none
    bool LastSent = false; // that page's result was handed over
};

// Sends every byte, resuming after a partial send and retrying after EINTR. MSG_NOSIGNAL turns a
// closed peer into an error return instead of a SIGPIPE that would end this program.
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

// How a lane's reading ended: after the pages it handed over, and before
// the first page it did not.
struct TLaneEnd {
    // Failed carries the exception to rethrow on the calling thread; FileTime lets the caller say
    // from which page on nothing was read.
    enum class EWhy { Done, Stopped, Failed, FileTime };
    EWhy Why = EWhy::Done;
    std::exception_ptr Failure; // for Failed
};

// What a lane tells as it reads: a page begun, a page read.
struct TLaneSink {
    // Both are called on the lane's own thread, so the functions behind them must do their own
    // locking.
    std::function<void(int32_t page)> Begun;
    std::function<void(TIsolatedPage page)> Read;
};

// One lane of a file: every Step-th page from First on, in page readers
// started one after another, the next after a page that ended its reader.
class TFileReading {
public:
    // Keeps references, not copies, of name, limits, sink, how, program and stop, so these must
    // outlive Read. The descriptor is borrowed and never closed here.
    TFileReading(const std::string& name, const TScanLimits& limits, const TLaneSink& sink,
                 const TIsolatedReading& how, const std::filesystem::path& program, int file,
                 TReaderStop& stop, TClock::time_point fileDeadline, int32_t first, int32_t step)
        : FName(name), FLimits(limits), FSink(sink), FHow(how), FProgram(program), FFile(file),
          FStop(stop), FFileDeadline(fileDeadline), FFirst(first), FStep(step) {}

    // Runs readers one after another until one ends the lane. Any exception from Run, such as a
    // start failure or FileFailed, becomes a Failed end instead of leaving the thread.
    TLaneEnd Read() {
        for (int32_t first = FFirst;;) {
            TRunEnd end;
            try {
                end = Run(first);
            } catch (...) {
                return {TLaneEnd::EWhy::Failed, std::current_exception()};
            }
            switch (end.Why) {
            case TRunEnd::EWhy::Done:
                return {};
            case TRunEnd::EWhy::Stopped:
                return {TLaneEnd::EWhy::Stopped, nullptr};
            case TRunEnd::EWhy::FileTime:
                return {TLaneEnd::EWhy::FileTime, nullptr};
            case TRunEnd::EWhy::PageTime:
            case TRunEnd::EWhy::Crashed:
                break;
            }
            // A crash before any page began is taken as the file being unreadable, so the whole
            // file fails with page 0 in the message.
            const std::string reason = end.Why == TRunEnd::EWhy::PageTime
                                           ? "reading the page took longer than the limit of " +
                                                 SecondsText(FLimits.PageSeconds)
                                           : end.Reason;
            // Before any page: the file itself is what the reader cannot read.
            if (end.LastPage == 0)
                return {TLaneEnd::EWhy::Failed,
                        std::make_exception_ptr(Exception(ReadFaultMessage(FName, 0, reason)))};
            // A page whose result was already handed over is not reported again. Otherwise the
            // page gets an error entry, so the caller still receives it in its place.
            if (!end.LastSent)
                FSink.Read({end.LastPage, {}, {}, ReadFaultMessage(FName, end.LastPage, reason)});
            // The page that ended the run is not tried again. For example, with first 2 and step
            // 3, a reader that dies after beginning page 5 gives page 5 an error, and the next
            // reader starts at page 8.
            first = end.LastPage + FStep;
        }
    }

private:
    TRunEnd Run(int32_t first) {
        TRunEnd end;
        std::optional<TPageReaderProcess> reader;
        try {
            // The reader gets the file-mode argument, the inherited descriptor and the stop. A
            // start failure is thrown as a file-level error (page 0), which Read turns into a
            // Failed end.
            reader.emplace(FProgram, std::vector<std::string>{std::string(FileModeArgument)}, FFile,
                           &FStop);
        } catch (const Exception& error) {
            throw Exception(ReadFaultMessage(FName, 0, error.what()));
        }
        TFileRequest request{FLimits, first, FStep, FHow.WithCuts, FName};
        // The request is far smaller than the socket's buffer.
        SendAll(reader->Socket(), FileRequestMessage(request));
        // Opening the file counts towards its first page.
        TClock::time_point pageDeadline = TClock::now() + std::chrono::seconds(FLimits.PageSeconds);
        // Collects bytes across recv calls, since a message may arrive split over several reads,
        // or several messages may arrive in one.
        TReaderMessages messages;
        std::array<char, 65536> buffer;
        // Kills and reaps the reader. A stop that is set by then takes precedence, so a reader
        // killed by the stop reads as Stopped rather than Crashed.
        const auto failed = [&](std::string reason) {
            reader->Kill();
            reader->Wait();
            end.Why = FStop.Stopped() ? TRunEnd::EWhy::Stopped : TRunEnd::EWhy::Crashed;
            end.Reason = std::move(reason);
            return end;
        };
        for (;;) {
            const TClock::time_point now = TClock::now();
            // The nearer deadline governs. When it equals the file deadline the run is reported as
            // FileTime, and the lane then ends instead of restarting.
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
            // The wait is rounded up, so that 0.3 ms left waits 1 ms rather than polling with 0 in
            // a busy loop. It is also capped at 60 s so it fits an int. Deadlines are checked
            // again after every wake-up, and a timeout or EINTR just loops.
            const int ready = ::poll(&wait, 1, static_cast<int>(std::min<int64_t>(left, 60'000)));
            if (ready < 0 && errno != EINTR) return failed("the barcode reader cannot be heard");
            if (ready <= 0) continue;
            const ssize_t got = ::recv(reader->Socket(), buffer.data(), buffer.size(), 0);
            if (got < 0 && errno == EINTR) continue;
            // The socket closed or failed before FileDone. If the reader exited with 0 it stopped
            // short; otherwise its exit status or signal is described.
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
                    // Checks that the begun page lies on this lane's grid after the last one. With
                    // first 2 and step 3, page 8 passes, but page 6 fails because (6 - 2) % 3 is
                    // 1.
                    if (message->Page < first || message->Page <= end.LastPage ||
                        (message->Page - first) % FStep != 0)
                        return failed("the barcode reader gave no whole answer");
                    end.LastPage = message->Page;
                    end.LastSent = false;
                    FSink.Begun(end.LastPage);
                    // Each page gets the full PageSeconds, counted from its begin message. The
                    // file deadline keeps running regardless.
                    pageDeadline = TClock::now() + std::chrono::seconds(FLimits.PageSeconds);
                    break;
                case EReaderSays::PageRead:
                case EReaderSays::PageFailed:
                    // A result must be for the page last begun, must come only once, and when cuts
                    // were asked for it must hold one cut per symbol.
                    if (message->Page != end.LastPage || end.LastSent ||
                        (FHow.WithCuts && message->Cuts.size() != message->Symbols.size()))
                        return failed("the barcode reader gave no whole answer");
                    end.LastSent = true;
                    FSink.Read({message->Page, std::move(message->Symbols), std::move(message->Cuts),
                             message->Kind == EReaderSays::PageFailed
                                 ? std::optional<std::string>(message->Message)
                                 : std::nullopt});
                    break;
                // The reader could not read the file itself. The reader is reaped, then the
                // exception goes to Read, which makes it a Failed end.
                case EReaderSays::FileFailed:
                    reader->Wait();
                    throw Exception(message->Message);
                // The end of the file. Why stays Done, and LastPage and LastSent keep the last
                // page's state.
                case EReaderSays::FileDone:
                    reader->Wait();
                    return end;
                case EReaderSays::Request:
                    // A request is a message only this side sends, so receiving one means the
                    // stream is out of step.
                    return failed("the barcode reader gave no whole answer");
                }
            }
            // Checked after every whole message has been taken, so only bytes that can never form
            // a message end the run.
            if (messages.Garbled()) return failed("the barcode reader gave no whole answer");
        }
    }

    const std::string& FName;
    const TScanLimits& FLimits;
    const TLaneSink& FSink;
    const TIsolatedReading& FHow;
    const std::filesystem::path& FProgram;
    const int FFile;
    TReaderStop& FStop;
    const TClock::time_point FFileDeadline;
    const int32_t FFirst, FStep;
};

// The lanes' pages, handed over in page order on the calling thread.
struct TLanes {
    std::mutex Mutex;
    std::condition_variable Changed;
    // Keyed by page number because the lanes post out of order; the caller takes page next from
    // here.
    std::map<int32_t, TIsolatedPage> Ready; // under Mutex
    // Lets the caller announce a page as soon as its lane begins it, before its result arrives.
    std::vector<int32_t> Begun;             // each lane's last page begun, under Mutex
    // Empty while the lane still runs.
    std::vector<std::optional<TLaneEnd>> Ends; // under Mutex
};

} // namespace

// One reader per hardware thread, from one to four. With 8 cores it is 4, and when the count is
// unknown (0) it is 1.
int32_t ConcurrentScanReaders() {
    return static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

void ReadScanFileIsolated(const std::filesystem::path& path, const TScanLimits& limits,
                          const TIsolatedPageHandler& onPage, const TIsolatedReading& how) {
    const std::string name = ScanFileName(path);
    const TScanSource source{{}, name, limits};
    // The file is opened within limits.MaxFileBytes. Its descriptor, owned by file, is declared
    // before the threads, so it is closed only after they are joined.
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
    // A file of many pages is shared by several readers, each reading every
    // n-th page; a picture has one.
    std::string head(PdfHeaderWindow, '\0');
    // A failed read leaves an empty head, and MayHoldManyPages then decides from no bytes.
    const ssize_t got = ::pread(file.Get(), head.data(), head.size(), 0);
    head.resize(static_cast<size_t>(std::max<ssize_t>(got, 0)));
    // A many-page file with Readers 0 on 8 cores gets 4 lanes; anything else gets one lane.
    const int32_t lanes = MayHoldManyPages(head)
                              ? std::max(1, how.Readers > 0 ? how.Readers : ConcurrentScanReaders())
                              : 1;
    // One deadline for the whole file, shared by every lane and every restarted reader.
    const TClock::time_point fileDeadline =
        TClock::now() + std::chrono::seconds(limits.FileSeconds);

    TLanes shared;
    shared.Begun.assign(static_cast<size_t>(lanes), 0);
    shared.Ends.resize(static_cast<size_t>(lanes));
    // The lanes' own stop: ended with the caller's, and when this reading
    // ends early (a fault, or onPage throwing), without stopping the caller's.
    TReaderStop stop;
    // Undoes the link on every way out of this function, so the caller's stop never keeps the
    // local one after it is gone.
    struct TLink {
        TReaderStop* Outer;
        TReaderStop& Inner;
        ~TLink() {
            if (Outer) Outer->Unlink(Inner);
        }
    } link{how.Stop, stop};
    if (how.Stop) how.Stop->Link(stop);
    // Declared after shared, stop and file, so the jthreads are joined before any of these is
    // destroyed.
    std::vector<std::jthread> threads;
    // Destroyed before the threads are joined: ends readers still running.
    struct TStopAtEnd {
        TReaderStop& Stop;
        ~TStopAtEnd() { Stop.Stop(); }
    };
    // Lane l starts at page l + 1 and steps by lanes. With 3 lanes the pages are 1, 4, 7…; 2, 5,
    // 8…; and 3, 6, 9….
    for (int32_t lane = 0; lane < lanes; ++lane)
        threads.emplace_back([&, lane] {
            // Both sinks lock the shared state and wake the calling thread so that it checks
            // again.
            const TLaneSink sink{[&](int32_t page) {
                                     const std::lock_guard lock(shared.Mutex);
                                     shared.Begun[static_cast<size_t>(lane)] = page;
                                     shared.Changed.notify_all();
                                 },
                                 [&](TIsolatedPage page) {
                                     const std::lock_guard lock(shared.Mutex);
                                     shared.Ready.emplace(page.Page, std::move(page));
                                     shared.Changed.notify_all();
                                 }};
            TLaneEnd end = TFileReading(name, limits, sink, how, program, file.Get(), stop,
                                        fileDeadline, lane + 1, lanes)
                               .Read();
            // The end is stored after the lane's last page was posted, so the caller hands over
            // every page before acting on the end.
            const std::lock_guard lock(shared.Mutex);
            shared.Ends[static_cast<size_t>(lane)] = std::move(end);
            shared.Changed.notify_all();
        });
    const TStopAtEnd stopAtEnd{stop};

    // next is the page to hand over next. announced is the last page given to OnPageBegin, so each
    // page is announced once, either when its lane begins it or just before it is handed over.
    int32_t next = 1, announced = 0;
    std::unique_lock lock(shared.Mutex);
    for (;;) {
        // The lane that owns page next. With 3 lanes, page 5 belongs to lane 1, which reads 2, 5,
        // 8.
        const auto lane = static_cast<size_t>((next - 1) % lanes);
        if (const auto ready = shared.Ready.find(next); ready != shared.Ready.end()) {
            TIsolatedPage page = std::move(ready->second);
            shared.Ready.erase(ready);
            const bool announce = announced < next;
            announced = next;
            // The lock is released around the callbacks so the lanes can keep posting. If onPage
            // throws, the lock is dropped first, then TStopAtEnd stops the readers, then the
            // threads are joined.
            lock.unlock();
            if (announce && how.OnPageBegin) how.OnPageBegin(next);
            onPage(std::move(page));
            lock.lock();
            ++next;
            continue;
        }
        if (shared.Begun[lane] >= next && announced < next) {
            announced = next;
            lock.unlock();
            if (how.OnPageBegin) how.OnPageBegin(next);
            lock.lock();
            continue;
        }
        // Reached only when page next is neither ready nor newly begun, so every page this lane
        // posted has already been handed over. Done or Stopped means no page next will come, so
        // the reading ends there.
        if (const std::optional<TLaneEnd>& end = shared.Ends[lane]) {
            switch (end->Why) {
            case TLaneEnd::EWhy::Done:
            case TLaneEnd::EWhy::Stopped:
                return;
            case TLaneEnd::EWhy::Failed:
                std::rethrow_exception(end->Failure);
            case TLaneEnd::EWhy::FileTime:
                // With next at 5, for example, the message adds "; the pages from page 5 on were
                // not read". Before any page, the message holds only the limit.
                throw Exception(ReadFaultMessage(
                    name, 0,
                    "reading it took longer than the limit of " + SecondsText(limits.FileSeconds) +
                        (next > 1 ? "; the pages from page " + std::to_string(next) +
                                        " on were not read"
                                  : "")));
            }
        }
        // Sleeps until a lane posts a page, begins one or ends.
        shared.Changed.wait(lock);
    }
}

#endif
