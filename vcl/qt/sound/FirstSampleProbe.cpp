/*
 * Passes the time and running number of the latest clip start from the audio callback to a reader
 * through two atomics, without a lock.
 */
#include "vcl/qt/sound/FirstSampleProbe.h"

#include <atomic>

namespace vcl::qt {
namespace {

std::atomic<std::int64_t> lastTimeNs{0};
std::atomic<std::uint64_t> handedCount{0};

} // namespace

void FirstSampleProbe::Record() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    lastTimeNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(),
                     std::memory_order_relaxed);
    // Counted after the time is stored, with release order: a reader that sees this count sees its
    // time or a later one.
    handedCount.fetch_add(1, std::memory_order_release);
}

FirstSampleProbe::Mark FirstSampleProbe::Last() {
    Mark mark;
    mark.count = handedCount.load(std::memory_order_acquire);
    mark.time = std::chrono::steady_clock::time_point(
        std::chrono::nanoseconds(lastTimeNs.load(std::memory_order_relaxed)));
    return mark;
}

} // namespace vcl::qt
