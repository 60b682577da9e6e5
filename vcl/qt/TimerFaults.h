// Fault injection for timers: makes the system run out of timers, so the out-of-resources
// path can be exercised.
#pragma once

namespace vcl::qt {

// After this many more timer starts, starting a timer fails; a negative budget means no limit.
void SetTimerStartBudget(int starts);

} // namespace vcl::qt
