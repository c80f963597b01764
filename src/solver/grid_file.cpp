#include "grid_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "grid_text.h"

namespace {

GridFileText Failure(int error)
{
    return {false, {}, std::strerror(error)};
}

// Reads until the decisive length, a NUL, the end of the data or the deadline.
GridFileText ReadBounded(int fd, bool nonblocking, int wait_ms)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    GridFileText result{true, {}, {}};
    char buffer[GridTextDecisiveBytes];
    while (result.text.size() < GridTextDecisiveBytes) {
        if (nonblocking) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                break;
            }
            pollfd p{fd, POLLIN, 0};
            const int ready = poll(&p, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0) {
                break; // nothing more within the wait: decide on what came
            }
        }
        const ssize_t got = read(fd, buffer, GridTextDecisiveBytes - result.text.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                continue; // poll woke up for a writer that went away
            }
            return Failure(errno);
        }
        if (got == 0) {
            break;
        }
        result.text.append(buffer, static_cast<std::size_t>(got));
        if (result.text.find('\0') != std::string::npos) {
            break;
        }
    }
    return result;
}

} // namespace

GridFileText ReadGridFileText(const std::string& path, int wait_ms)
{
    // Non-blocking open, so that a FIFO without a writer does not hang here.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return Failure(errno);
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        return Failure(error);
    }
    if (S_ISDIR(info.st_mode)) {
        close(fd);
        return Failure(EISDIR);
    }
    const bool regular = S_ISREG(info.st_mode) || S_ISBLK(info.st_mode);
    if (regular) {
        const int flags = fcntl(fd, F_GETFL);
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    GridFileText result = ReadBounded(fd, !regular, wait_ms);
    close(fd);
    return result;
}

GridFileText ReadGridText(int fd)
{
    return ReadBounded(fd, false, 0);
}
