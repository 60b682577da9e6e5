// libpulse, loaded the first time the sound service needs it rather than with the program: the
// library brings a dozen others with it (libsndfile and its codecs), whose loading would
// otherwise come before the window shows.
#pragma once

#include <pulse/pulseaudio.h>

namespace vcl::services {

// The libpulse calls the sound output makes.
#define TONELLA_PULSE_FUNCTIONS(X)                                                                 \
    X(pa_channel_map_init_mono)                                                                    \
    X(pa_context_connect)                                                                          \
    X(pa_context_disconnect)                                                                       \
    X(pa_context_errno)                                                                            \
    X(pa_context_get_server_info)                                                                  \
    X(pa_context_get_state)                                                                        \
    X(pa_context_new_with_proplist)                                                                \
    X(pa_context_rttime_new)                                                                       \
    X(pa_context_set_state_callback)                                                               \
    X(pa_context_unref)                                                                            \
    X(pa_operation_unref)                                                                          \
    X(pa_proplist_free)                                                                            \
    X(pa_proplist_new)                                                                             \
    X(pa_proplist_sets)                                                                            \
    X(pa_rtclock_now)                                                                              \
    X(pa_stream_connect_playback)                                                                  \
    X(pa_stream_cork)                                                                              \
    X(pa_stream_disconnect)                                                                        \
    X(pa_stream_drain)                                                                             \
    X(pa_stream_flush)                                                                             \
    X(pa_stream_get_state)                                                                         \
    X(pa_stream_get_timing_info)                                                                   \
    X(pa_stream_new_with_proplist)                                                                 \
    X(pa_stream_set_state_callback)                                                                \
    X(pa_stream_unref)                                                                             \
    X(pa_stream_update_timing_info)                                                                \
    X(pa_stream_write)                                                                             \
    X(pa_strerror)                                                                                 \
    X(pa_threaded_mainloop_free)                                                                   \
    X(pa_threaded_mainloop_get_api)                                                                \
    X(pa_threaded_mainloop_in_thread)                                                              \
    X(pa_threaded_mainloop_lock)                                                                   \
    X(pa_threaded_mainloop_new)                                                                    \
    X(pa_threaded_mainloop_start)                                                                  \
    X(pa_threaded_mainloop_stop)                                                                   \
    X(pa_threaded_mainloop_unlock)                                                                 \
    X(pa_timeval_age)

struct PulseLibrary {
#define TONELLA_PULSE_POINTER(name) decltype(&::name) name = nullptr;
    TONELLA_PULSE_FUNCTIONS(TONELLA_PULSE_POINTER)
#undef TONELLA_PULSE_POINTER

    // The library with every call found, loaded on the first call and kept for the life of
    // the process; null where libpulse.so.0 cannot be loaded or lacks one of the calls.
    static const PulseLibrary* Get();
};

// The loaded library, for code that only runs once Get() has found it.
inline const PulseLibrary& Pulse() {
    return *PulseLibrary::Get();
}

} // namespace vcl::services
