// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/unix/KeptListings.h"

#include <sys/stat.h>

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

// For example, 5 s and 250 ns give 5000000250.
std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * kNanosecondsPerSecond + time.tv_nsec;
}

// The largest step of a file system's times that `nanosecondsPart` allows: the largest
// power of ten dividing it, or two seconds (FAT's step) for a whole second.
std::int64_t largestTimeStep(std::int64_t nanosecondsPart) {
    if (nanosecondsPart == 0) {
        return 2 * kNanosecondsPerSecond;
    }
    std::int64_t step = 1;
    // For example, 120000000 ns is divisible by 10^7 but not by 10^8, so the step is 10^7 ns (10
    // ms). The loop stops for any nonzero value below 10^9.
    while (nanosecondsPart % (step * 10) == 0) {
        step *= 10;
    }
    return step;
}

}  // namespace

bool FolderState::operator==(const FolderState& other) const {
    // A kept listing counts as current only when all eight fields are unchanged.
    return device == other.device && node == other.node && changeSeconds == other.changeSeconds &&
           changeNanoseconds == other.changeNanoseconds && modifySeconds == other.modifySeconds &&
           modifyNanoseconds == other.modifyNanoseconds && links == other.links &&
           size == other.size;
}

FolderState folderState(const struct stat& st) {
    FolderState state;
    state.device = static_cast<std::uint64_t>(st.st_dev);
    state.node = static_cast<std::uint64_t>(st.st_ino);
    state.changeSeconds = static_cast<std::int64_t>(st.st_ctim.tv_sec);
    state.changeNanoseconds = static_cast<std::int64_t>(st.st_ctim.tv_nsec);
    state.modifySeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    state.modifyNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    state.links = static_cast<std::uint64_t>(st.st_nlink);
    state.size = static_cast<std::int64_t>(st.st_size);
    return state;
}

bool changeIsSettled(const timespec& change, const timespec& now) {
    // For example, a change at 10.120000000 s has a step of 10 ms, so it is settled once the clock
    // says 10.130000000 s or later.
    return nanoseconds(change) + largestTimeStep(change.tv_nsec) <= nanoseconds(now);
}

std::optional<FolderState> settledStateBeforeReading(int fd) {
    // The clock first: a change made after it was read is made after `now` as well. The
    // coarse clock is the one that file systems take their times from.
    timespec now{};
    struct stat st;
    // The || chain stops at the first failure, so fstat runs only after the clock was read. A
    // failed call or an unsettled change gives nothing, and the listing is then not kept.
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0 || ::fstat(fd, &st) != 0 ||
        !changeIsSettled(st.st_ctim, now)) {
        return std::nullopt;
    }
    return folderState(st);
}

std::optional<FolderState> currentFolderState(const QByteArray& path) {
    struct stat st;
    // stat follows links, so this is the state of whatever the path leads to now. take compares it
    // with the state taken by fstat when the listing was kept.
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0) {
        return std::nullopt;
    }
    return folderState(st);
}

void KeptListings::keep(const QString& folder, const FolderState& before,
                        std::vector<char> entries) {
    // The replaced listing's bytes are taken off first, so bytes_ counts only what is kept.
    const auto old = kept_.constFind(folder);
    if (old != kept_.constEnd()) {
        bytes_ -= old->entries.size();
        kept_.erase(old);
    }
    // A listing over the budget is dropped, and any old one is already gone. For example, with 60
    // MiB kept, 5 MiB more would pass 64 MiB and is not kept.
    if (bytes_ + entries.size() > kByteBudget) {
        return;
    }
    bytes_ += entries.size();
    kept_.insert(folder, Kept{before, std::move(entries)});
}

std::optional<std::vector<char>> KeptListings::take(const QString& folder,
                                                    const std::optional<FolderState>& now) {
    const auto found = kept_.find(folder);
    if (found == kept_.end()) {
        return std::nullopt;
    }
    // The listing is removed and its bytes freed before the states are compared, whatever the
    // comparison gives.
    Kept kept = std::move(found.value());
    kept_.erase(found);
    bytes_ -= kept.entries.size();
    // A folder that is gone, or whose state differs in any field, gives nothing, and the caller
    // reads the folder afresh.
    if (!now || kept.state != *now) {
        return std::nullopt;
    }
    return std::move(kept.entries);
}

void KeptListings::clear() {
    kept_.clear();
    bytes_ = 0;
}
