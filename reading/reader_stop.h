// Lets another thread end a reading at once (the reading window's cancel and
// close): the page reader's process is killed, not waited for. A reader
// started after Stop is ended as it starts; where pages are read in the
// program itself (Windows), the reading stops before the next page.
#pragma once

#include <mutex>

#ifndef _WIN32
#include <sys/types.h>
#endif

class TReaderStop {
public:
    void Stop();
    bool Stopped() const;

#ifndef _WIN32
    // The reader being run, until it is waited for (its id is its own until
    // then); false when already stopped.
    bool Attach(pid_t child);
    void Detach();
#endif

private:
    mutable std::mutex FMutex;
    bool FStopped = false; // under FMutex
#ifndef _WIN32
    pid_t FChild = 0; // under FMutex
#endif
};
