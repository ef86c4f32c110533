// Lets another thread end a reading at once (the reading window's cancel and
// close): the page readers' processes are killed, not waited for. A reader
// started after Stop is ended as it starts; where pages are read in the
// program itself (Windows), the reading stops before the next page.
#pragma once

#include <mutex>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

class TReaderStop {
public:
    void Stop();
    bool Stopped() const;

    // Stops `inner` too when this one is stopped, until Unlink: the readers
    // sharing a file have a stop of their own, under the caller's. Stops it
    // at once when this one already was.
    void Link(TReaderStop& inner);
    void Unlink(TReaderStop& inner);

#ifndef _WIN32
    // A reader being run, until it is waited for (its id is its own until
    // then); false when already stopped. A file's pages may be read by
    // several readers at once.
    bool Attach(pid_t child);
    void Detach(pid_t child);
#endif

private:
    mutable std::mutex FMutex;
    bool FStopped = false; // under FMutex
    std::vector<TReaderStop*> FLinked; // under FMutex
#ifndef _WIN32
    std::vector<pid_t> FChildren; // under FMutex
#endif
};
