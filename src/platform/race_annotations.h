// SPDX-License-Identifier: GPL-3.0-or-later
// Hand-offs between threads through Qt, made visible to ThreadSanitizer.
//
// Qt's event queues and queued invocations order what one thread writes
// before it posts and what another reads when it receives, but Debian's Qt is
// not built for ThreadSanitizer: it cannot see that order and would report
// every such hand-off as a race. The sender marks the object it hands over
// right before posting (HandOffRelease), the receiver marks the same object
// where it takes it (HandOffAcquire); ThreadSanitizer then knows the order Qt
// gives and still reports whatever is really unordered.
//
// Outside a ThreadSanitizer build both are nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define VANTREL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VANTREL_TSAN 1
#endif
#endif

#include <cstring>
#include <utility>

#ifdef VANTREL_TSAN
#include <sanitizer/tsan_interface.h>
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
#endif

namespace platform {

// A copy of what a library's own thread wrote and handed to this one through
// locks of the library's (an X event that Qt's reader thread took from
// libxcb): there is no sending side of ours to mark, so the copy is read
// with ThreadSanitizer looking away. `from` holds at least sizeof(T) bytes.
template <typename T> T CopyFromLibraryThread(const void* from)
{
    T copy;
#ifdef VANTREL_TSAN
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
#endif
    std::memcpy(&copy, from, sizeof copy);
#ifdef VANTREL_TSAN
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
#endif
    return copy;
}

// On the sending thread, right before `handed` is posted to another thread.
inline void HandOffRelease([[maybe_unused]] const void* handed)
{
#ifdef VANTREL_TSAN
    __tsan_release(const_cast<void*>(handed));
#endif
}

// On the receiving thread, where `handed` is taken, before it is read.
inline void HandOffAcquire([[maybe_unused]] const void* handed)
{
#ifdef VANTREL_TSAN
    __tsan_acquire(const_cast<void*>(handed));
#endif
}

#ifdef VANTREL_TSAN
// A call handed to another thread with QMetaObject::invokeMethod. Qt keeps
// the call in an object of its own, counted inside Qt, and frees it on
// whichever thread lets go of it last, after the call or without it: each
// copy the sender makes is released, the call acquires and then releases
// it, and the copy acquires it once more when it is freed.
template <typename Work> class HandedOffCall {
public:
    explicit HandedOffCall(Work work) : work_(std::move(work)) { HandOffRelease(this); }
    HandedOffCall(const HandedOffCall& other) : work_(other.work_) { HandOffRelease(this); }
    HandedOffCall(HandedOffCall&& other) noexcept : work_(std::move(other.work_)) { HandOffRelease(this); }
    HandedOffCall& operator=(const HandedOffCall&) = delete;
    HandedOffCall& operator=(HandedOffCall&&) = delete;
    ~HandedOffCall() { HandOffAcquire(this); }

    void operator()()
    {
        HandOffAcquire(this);
        work_();
        HandOffRelease(this);
    }

private:
    Work work_;
};

template <typename Work> HandedOffCall<Work> HandOff(Work work)
{
    return HandedOffCall<Work>(std::move(work));
}
#else
// `work` itself, to give to QMetaObject::invokeMethod for another thread.
template <typename Work> Work HandOff(Work work)
{
    return work;
}
#endif

} // namespace platform
