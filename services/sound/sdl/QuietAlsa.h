// Keeps ALSA's error messages off stderr.
#pragma once

namespace vcl::services {

// Installs a silent error handler in the ALSA library that SDL will use (SDL loads the same
// shared library by its soname). Does nothing where ALSA is not installed.
void QuietAlsa();

} // namespace vcl::services
