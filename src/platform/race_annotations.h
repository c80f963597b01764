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

#ifdef VANTREL_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace platform {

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

} // namespace platform
