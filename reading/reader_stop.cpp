#include "reader_stop.h"

#ifndef _WIN32
#include <csignal>
#endif

void TReaderStop::Stop() {
    const std::lock_guard lock(FMutex);
    FStopped = true;
#ifndef _WIN32
    if (FChild > 0) ::kill(FChild, SIGKILL);
#endif
}

bool TReaderStop::Stopped() const {
    const std::lock_guard lock(FMutex);
    return FStopped;
}

#ifndef _WIN32
bool TReaderStop::Attach(pid_t child) {
    const std::lock_guard lock(FMutex);
    FChild = child;
    return !FStopped;
}

void TReaderStop::Detach() {
    const std::lock_guard lock(FMutex);
    FChild = 0;
}
#endif
