// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/resource_store.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QResource>
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace resources {
namespace {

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
        const std::string key = Key(QFileInfo(path).completeBaseName().toStdString());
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
    return found->second;
}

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
    constexpr std::uintptr_t Between = 64;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (std::size_t i = 0; i < runs.size();) {
        auto [begin, end] = runs[i];
        for (++i; i < runs.size() && runs[i].first <= end + Between; ++i) {
            end = std::max(end, runs[i].second);
        }
        const std::uintptr_t first = (begin + page - 1) / page * page;
        const std::uintptr_t last = end / page * page;
        if (first < last) {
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
