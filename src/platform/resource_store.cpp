// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/resource_store.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QResource>
#include <algorithm>
#include <link.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace resources {
namespace {

// Maps upper-cased names to views of resource bytes. The first Find builds the map under the lock
// and later calls reuse it. Rescan only clears the flag, so the next Find builds again.
struct Index {
    std::mutex lock;
    bool built = false;
    std::map<std::string, Bytes> entries;
};

Index& TheIndex()
{
    static Index index;
    return index;
}

std::string Key(std::string_view name)
{
    std::string key(name);
    for (char& ch : key) {
        // Only ASCII letters change, so the key does not depend on the locale.
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return key;
}

void Build(Index& index)
{
    index.entries.clear();
    QDirIterator it(QStringLiteral(":/res"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QResource resource(path);
        // Only uncompressed entries can be viewed in place; the build stores
        // every resource uncompressed.
        if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) {
            continue;
        }
        const auto* data = reinterpret_cast<const std::uint8_t*>(resource.data());
        // Only the last suffix goes: "a.b.png" is listed as "A.B".
        const std::string key = Key(QFileInfo(path).completeBaseName().toStdString());
        // When two files give the same key, emplace keeps the first and ignores the later one.
        index.entries.emplace(key, Bytes(data, static_cast<std::size_t>(resource.size())));
    }
    index.built = true;
}

} // namespace

std::optional<Bytes> Find(std::string_view name)
{
    Index& index = TheIndex();
    std::lock_guard guard(index.lock);
    if (!index.built) {
        Build(index);
    }
    const auto found = index.entries.find(Key(name));
    if (found == index.entries.end()) {
        return std::nullopt;
    }
    // The span points at the resource data, not into the map, so clearing the map does not
    // invalidate it.
    return found->second;
}

namespace {

// The read-only segments of the executable's file, where the compiled-in
// resources lie ("start end" in memory): only pages there come back as they
// were when dropped (a page of the heap would come back zeroed, one the
// loader wrote to, as its file has it).
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ReadOnlyFileSegments()
{
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> segments;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& found = *static_cast<std::vector<std::pair<std::uintptr_t, std::uintptr_t>>*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = info->dlpi_phdr[i];
                if (header.p_type == PT_LOAD && (header.p_flags & PF_W) == 0) {
                    const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
                    found.emplace_back(start, start + header.p_filesz);
                }
            }
            return 1; // the executable comes first
        },
        &segments);
    return segments;
}

} // namespace

void ReleaseResidentPages()
{
    Index& index = TheIndex();
    std::lock_guard guard(index.lock);
    if (!index.built) {
        Build(index);
    }
    // The files lie one after the other in the resource data, a few bytes of
    // its own between them: whole runs of them, and of those only the pages
    // that hold nothing else.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> runs;
    for (const auto& [key, bytes] : index.entries) {
        const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
        runs.emplace_back(begin, begin + bytes.size());
    }
    std::sort(runs.begin(), runs.end());
    const auto readonly = ReadOnlyFileSegments();
    constexpr std::uintptr_t Between = 64;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (std::size_t i = 0; i < runs.size();) {
        auto [begin, end] = runs[i];
        for (++i; i < runs.size() && runs[i].first <= end + Between; ++i) {
            end = std::max(end, runs[i].second);
        }
        const std::uintptr_t first = (begin + page - 1) / page * page;
        const std::uintptr_t last = end / page * page;
        const bool in_file = std::any_of(readonly.begin(), readonly.end(), [&](const auto& segment) {
            return segment.first <= first && last <= segment.second;
        });
        if (first < last && in_file) {
            madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
        }
    }
}

void Rescan()
{
    Index& index = TheIndex();
    std::lock_guard guard(index.lock);
    index.built = false;
}

} // namespace resources
