#include "reader_stop.h"

#include <algorithm>

#ifndef _WIN32
#include <csignal>
#endif

void TReaderStop::Stop() {
    const std::lock_guard lock(FMutex);
    FStopped = true;
#ifndef _WIN32
    for (const pid_t child : FChildren)
        ::kill(child, SIGKILL);
#endif
    // Under the lock, so that a stop unlinked is no longer touched; a linked
    // stop never locks the one above it.
    for (TReaderStop* inner : FLinked)
        inner->Stop();
}

void TReaderStop::Link(TReaderStop& inner) {
    {
        const std::lock_guard lock(FMutex);
        if (!FStopped) {
            FLinked.push_back(&inner);
            return;
        }
    }
    inner.Stop();
}

void TReaderStop::Unlink(TReaderStop& inner) {
    const std::lock_guard lock(FMutex);
    std::erase(FLinked, &inner);
}

bool TReaderStop::Stopped() const {
    const std::lock_guard lock(FMutex);
    return FStopped;
}

#ifndef _WIN32
bool TReaderStop::Attach(pid_t child) {
    const std::lock_guard lock(FMutex);
    FChildren.push_back(child);
    return !FStopped;
}

void TReaderStop::Detach(pid_t child) {
    const std::lock_guard lock(FMutex);
    std::erase(FChildren, child);
}
#endif
