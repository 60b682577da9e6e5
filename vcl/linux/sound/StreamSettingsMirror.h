// Keeps the sound output's two streams alike in the desktop's mixer: a volume, mute or device
// that the user sets for one of them there is set for the other too, so that the notes do not
// alternate between two settings.
//
// Everything here runs with the main loop's lock held. Nothing of it runs while the mixer
// leaves the streams alone.
#pragma once

#include <pulse/def.h>
#include <pulse/volume.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

struct pa_context;
struct pa_sink_input_info;

namespace vcl::services {

class StreamSettingsMirror {
public:
    // streamOf(n) gives the server's index of stream n (0 or 1), PA_INVALID_INDEX while it has
    // none.
    explicit StreamSettingsMirror(std::function<std::uint32_t(std::size_t)> streamOf);

    // Follows the changes the server reports on the context's streams, until Forget.
    void Watch(pa_context* context);
    void Forget();
    // Looks at both streams' settings now: PipeWire reports no change when a stream is moved
    // to another device, so a start looks for one.
    void Check();

private:
    struct Settings {
        std::uint32_t stream = 0;
        pa_cvolume volume{};
        bool mute = false;
        std::uint32_t sink = 0;
    };
    // What is passed to libpulse's callbacks for one of the two streams.
    struct Side {
        StreamSettingsMirror* mirror = nullptr;
        std::size_t number = 0;
        // The settings last seen on the stream, or last set on it.
        std::optional<Settings> known;
        // Changes of ours on their way to the server: what is read meanwhile is from before.
        int applying = 0;
    };

    static void OnEvent(pa_context* context, pa_subscription_event_type_t type,
                        std::uint32_t stream, void* self);
    static void OnSettings(pa_context* context, const pa_sink_input_info* info, int eol,
                           void* self);
    static void OnApplied(pa_context* context, int success, void* side);

    std::optional<std::size_t> SideOf(std::uint32_t stream) const;
    void AskForSettings(std::uint32_t stream);
    void Apply(Side& to, const Settings& settings);

    std::function<std::uint32_t(std::size_t)> streamOf_;
    pa_context* context_ = nullptr;
    std::array<Side, 2> sides_;
};

} // namespace vcl::services
