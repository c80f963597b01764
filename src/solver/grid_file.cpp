// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/grid_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "solver/grid_text.h"

namespace {

GridFileText Failure(int error)
{
    return {false, {}, std::strerror(error)};
}

// Reads until the bound, a NUL where it ends the text, the end of the data or
// the deadline.
GridFileText ReadBounded(int fd, bool nonblocking, int wait_ms, ReadBound bound)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    GridFileText result{true, {}, {}};
    char buffer[4096];
    while (result.text.size() < bound.bytes) {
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
        const ssize_t got = read(fd, buffer, std::min(sizeof buffer, bound.bytes - result.text.size()));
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
        if (bound.nul_ends && result.text.find('\0') != std::string::npos) {
            break;
        }
    }
    return result;
}

GridFileWritten WriteFailure(int error)
{
    return {false, std::strerror(error)};
}

// Writes all of `text`; false with errno set when the system refuses a part.
bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Synced and closed; a sync the file system does not offer is no failure.
bool SyncAndClose(int fd)
{
    const bool synced = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    const int sync_error = errno;
    const bool closed = close(fd) == 0;
    if (!synced) errno = sync_error;
    return synced && closed;
}

// The file a path ends at, following symbolic links (128 at most) even where
// the last target does not exist yet; the path itself past that depth.
std::string FinalTarget(const std::string& path)
{
    std::string target = path;
    for (int depth = 0; depth < 128; ++depth) {
        char link[PATH_MAX];
        const ssize_t length = readlink(target.c_str(), link, sizeof link - 1);
        if (length < 0) return target;
        std::string next(link, static_cast<std::size_t>(length));
        const std::size_t slash = target.rfind('/');
        if (next.front() != '/' && slash != std::string::npos) next = target.substr(0, slash + 1) + next;
        target = next;
    }
    return path;
}

GridFileWritten WriteInPlace(const std::string& path, const std::string& text)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return WriteFailure(errno);
    if (!WriteAll(fd, text)) {
        const int error = errno;
        close(fd);
        return WriteFailure(error);
    }
    if (!SyncAndClose(fd)) return WriteFailure(errno);
    return {true, {}};
}

} // namespace

GridFileWritten WriteGridFile(const std::string& path, const std::string& text)
{
    const std::string target = FinalTarget(path);
    struct stat info { };
    const bool exists = stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) return WriteFailure(EISDIR);
    if (exists && access(target.c_str(), W_OK) != 0) return WriteFailure(errno);

    std::string temporary = target + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // Nothing can be made in the folder: the file itself may still be writable.
        if (error == EACCES) return WriteInPlace(target, text);
        return WriteFailure(error);
    }
    mode_t mode = info.st_mode & 07777;
    if (!exists) {
        mode = umask(0);
        umask(mode);
        mode = 0666 & ~mode;
    }
    const auto fail = [&](int error) {
        unlink(temporary.c_str());
        return WriteFailure(error);
    };
    if (fchmod(fd, mode) != 0 || !WriteAll(fd, text)) {
        const int error = errno;
        close(fd);
        return fail(error);
    }
    if (!SyncAndClose(fd)) return fail(errno);
    if (rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
    return {true, {}};
}

GridFileText ReadGridFileText(const std::string& path, int wait_ms, ReadBound bound)
{
    // Non-blocking open, so that a FIFO without a writer does not hang here.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return Failure(errno);
    }
    struct stat info { };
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
    GridFileText result = ReadBounded(fd, !regular, wait_ms, bound);
    close(fd);
    return result;
}

GridFileText ReadGridText(int fd, ReadBound bound)
{
    return ReadBounded(fd, false, 0, bound);
}
