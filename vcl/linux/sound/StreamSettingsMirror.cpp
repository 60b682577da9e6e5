/*
 * Keeps volume, mute and sink alike on two streams: a change the server reports on one is applied
 * to the other. A change event names only a stream, so its settings are asked for, and the answer
 * is compared with what was last known of that side. Writing to the other side raises events as
 * well; the settings written are noted as known, and answers are ignored while writes are pending,
 * so a change does not bounce back. Watch supplies the context that the queries need, and Forget
 * ends its use.
 */
#include "vcl/linux/sound/StreamSettingsMirror.h"

#include "vcl/linux/sound/PulseLibrary.h"

#include <algorithm>
#include <utility>

namespace vcl::services {
namespace {

const PulseLibrary& Pulse() {
    return *PulseLibrary::Get();
}

// Volumes that differ by less than this (a hundredth of full volume) are the same setting: a
// server may round a volume it is given.
constexpr pa_volume_t kVolumeSlack = PA_VOLUME_NORM / 100;

bool SameVolume(const pa_cvolume& a, const pa_cvolume& b) {
    if (a.channels != b.channels) {
        return false;
    }
    for (unsigned channel = 0; channel < a.channels; ++channel) {
        const pa_volume_t high = std::max(a.values[channel], b.values[channel]);
        const pa_volume_t low = std::min(a.values[channel], b.values[channel]);
        // The values are unsigned, so the smaller is taken from the larger. The slack is 65536 /
        // 100 = 655: 65536 and 64881 count as the same, 65536 and 64880 do not.
        if (high - low > kVolumeSlack) {
            return false;
        }
    }
    return true;
}

} // namespace

StreamSettingsMirror::StreamSettingsMirror(std::function<std::uint32_t(std::size_t)> streamOf)
    : streamOf_(std::move(streamOf)) {
    // OnApplied is handed only a side, so each side carries the way back to its mirror. Pending
    // operations hold these addresses, so the sides must stay where they are.
    for (std::size_t number = 0; number < sides_.size(); ++number) {
        sides_[number].mirror = this;
        sides_[number].number = number;
    }
}

void StreamSettingsMirror::Watch(pa_context* context) {
    context_ = context;
    Pulse().pa_context_set_subscribe_callback(context_, &StreamSettingsMirror::OnEvent, this);
    pa_operation* operation =
        Pulse().pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr);
    if (operation != nullptr) {
        Pulse().pa_operation_unref(operation);
    }
}

// Stream indexes mean nothing on another connection, and answers still due from this one no longer
// count.
void StreamSettingsMirror::Forget() {
    context_ = nullptr;
    for (Side& side : sides_) {
        side.known.reset();
        side.applying = 0;
    }
}

std::optional<std::size_t> StreamSettingsMirror::SideOf(std::uint32_t stream) const {
    for (std::size_t number = 0; number < sides_.size(); ++number) {
        // A side without a stream reports the invalid index too, and would otherwise match it.
        if (stream != PA_INVALID_INDEX && streamOf_(number) == stream) {
            return number;
        }
    }
    return std::nullopt;
}

void StreamSettingsMirror::OnEvent(pa_context* context, pa_subscription_event_type_t type,
                                   std::uint32_t stream, void* self) {
    auto& mirror = *static_cast<StreamSettingsMirror*>(self);
    if (context != mirror.context_ ||
        (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT ||
        (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_CHANGE ||
        !mirror.SideOf(stream)) {
        return;
    }
    mirror.AskForSettings(stream);
}

void StreamSettingsMirror::Check() {
    for (std::size_t number = 0; number < sides_.size(); ++number) {
        if (const std::uint32_t stream = streamOf_(number); stream != PA_INVALID_INDEX) {
            AskForSettings(stream);
        }
    }
}

void StreamSettingsMirror::AskForSettings(std::uint32_t stream) {
    if (context_ == nullptr) {
        return;
    }
    pa_operation* operation = Pulse().pa_context_get_sink_input_info(
        context_, stream, &StreamSettingsMirror::OnSettings, this);
    if (operation != nullptr) {
        Pulse().pa_operation_unref(operation);
    }
}

void StreamSettingsMirror::OnSettings(pa_context* context, const pa_sink_input_info* info, int eol,
                                      void* self) {
    auto& mirror = *static_cast<StreamSettingsMirror*>(self);
    // A query by index ends with a further call that carries no info.
    if (eol != 0 || info == nullptr || context != mirror.context_) {
        return;
    }
    const std::optional<std::size_t> number = mirror.SideOf(info->index);
    if (!number) {
        return;
    }
    Side& side = mirror.sides_[*number];
    // Between the writes, an answer can show the new volume with the old sink, which is nobody's
    // choice to pass on.
    if (side.applying > 0) {
        return;
    }
    const Settings now{info->index, info->volume, info->mute != 0, info->sink};
    const std::optional<Settings> before = std::exchange(side.known, now);
    // The first look at a stream (new, or made again) tells where it starts from.
    if (!before || before->stream != now.stream) {
        return;
    }
    if (SameVolume(before->volume, now.volume) && before->mute == now.mute &&
        before->sink == now.sink) {
        return;
    }
    // The other of exactly two sides: 0 gives 1, 1 gives 0.
    mirror.Apply(mirror.sides_[1 - *number], now);
}

void StreamSettingsMirror::Apply(Side& to, const Settings& settings) {
    const std::uint32_t stream = streamOf_(to.number);
    if (stream == PA_INVALID_INDEX) {
        return;
    }
    // Only operations that were really made are counted: a null one brings no answer, and the side
    // would stay ignored until Forget.
    const auto done = [&to](pa_operation* operation) {
        if (operation != nullptr) {
            Pulse().pa_operation_unref(operation);
            ++to.applying;
        }
    };
    const std::optional<Settings> known = to.known;
    // What is known of an earlier stream says nothing about this one, so a replaced stream is sent
    // all three settings.
    const bool knownHere = known && known->stream == stream;
    if (!knownHere || !SameVolume(known->volume, settings.volume)) {
        done(Pulse().pa_context_set_sink_input_volume(context_, stream, &settings.volume,
                                                      &StreamSettingsMirror::OnApplied, &to));
    }
    if (!knownHere || known->mute != settings.mute) {
        done(Pulse().pa_context_set_sink_input_mute(context_, stream, settings.mute ? 1 : 0,
                                                    &StreamSettingsMirror::OnApplied, &to));
    }
    if (!knownHere || known->sink != settings.sink) {
        done(Pulse().pa_context_move_sink_input_by_index(context_, stream, settings.sink,
                                                         &StreamSettingsMirror::OnApplied, &to));
    }
    // Noted before the server answers, so that the events these writes cause compare as unchanged.
    to.known = Settings{stream, settings.volume, settings.mute, settings.sink};
}

void StreamSettingsMirror::OnApplied(pa_context* context, int, void* side) {
    auto& to = *static_cast<Side*>(side);
    // A late answer from a forgotten connection must not lower the count of a newer one.
    if (context == to.mirror->context_ && to.applying > 0) {
        --to.applying;
    }
}

} // namespace vcl::services
