#include "services/StartupTasks.h"

#include <array>
#include <cstddef>

namespace vcl::services {
namespace {

// Constant-initialised, so that services may add their tasks from their own static set-up
// whatever the order the program's files are set up in.
constinit std::array<StartupTask, 4> tasks{};
constinit std::size_t taskCount = 0;

} // namespace

void RunAfterFirstPaint(StartupTask task) {
    if (taskCount < tasks.size()) {
        tasks[taskCount++] = task;
    }
}

void RunStartupTasks() {
    for (std::size_t i = 0; i < taskCount; ++i) {
        tasks[i]();
    }
}

} // namespace vcl::services
