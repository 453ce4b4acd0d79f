#include "platform/linux/PulseAudioHardware.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sorrelwick {

namespace {

// Sinks and sources are numbered separately by the server; the top bit tells them apart and the
// +1 keeps 0 free to mean "no device".
constexpr AudioDeviceId sourceBit = 0x80000000u;

bool isOutputProperty(AudioProperty p) {
    return p == AudioProperty::virtualMainVolume || p == AudioProperty::channelVolume1 ||
           p == AudioProperty::channelVolume2 || p == AudioProperty::outputMute;
}

/// What the services need of a sink or a source.
struct DeviceInfo {
    std::uint32_t index = 0;
    pa_cvolume volume{};
    bool muted = false;
};

pa_volume_t toVolume(float level) {
    double v = std::isnan(level) ? 0.0 : std::clamp(static_cast<double>(level), 0.0, 1.0);
    return static_cast<pa_volume_t>(std::lround(v * PA_VOLUME_NORM));
}

float toLevel(pa_volume_t volume) {
    return static_cast<float>(std::min(1.0, static_cast<double>(volume) / PA_VOLUME_NORM));
}

/// Holds the main loop's lock for a scope.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

} // namespace

struct PulseAudioHardware::Impl {
    Options options;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    bool warned = false;

    explicit Impl(Options o) : options(std::move(o)) {
        loop = pa_threaded_mainloop_new();
        if (loop && pa_threaded_mainloop_start(loop) < 0) {
            pa_threaded_mainloop_free(loop);
            loop = nullptr;
        }
        if (!loop) std::fprintf(stderr, "sorrelwick: cannot start the sound server client\n");
    }

    ~Impl() {
        if (!loop) return;
        {
            LoopLock lock(loop);
            dropContext();
        }
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }

    void dropContext() {
        if (!context) return;
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    bool ready() const { return context && pa_context_get_state(context) == PA_CONTEXT_READY; }

    /// Waits on the loop (lock held) until `done()` or `seconds` pass; true when done.
    template <class Done>
    bool waitFor(Done done, double seconds) {
        struct Alarm {
            pa_threaded_mainloop* loop;
            bool rang = false;
        } alarm{loop};
        timeval when{};
        pa_gettimeofday(&when);
        pa_timeval_add(&when, static_cast<pa_usec_t>(seconds * PA_USEC_PER_SEC));
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
        pa_time_event* timer = api->time_new(
            api, &when,
            [](pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) {
                auto* a = static_cast<Alarm*>(userdata);
                a->rang = true;
                pa_threaded_mainloop_signal(a->loop, 0);
            },
            &alarm);
        while (!done() && !alarm.rang) pa_threaded_mainloop_wait(loop);
        api->time_free(timer);
        return done();
    }

    /// A ready connection (lock held), connecting when there is none or the last one broke.
    bool connect() {
        if (!loop) return false;
        if (ready()) return true;
        dropContext();
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Sorrelwick");
        if (!context) return false;
        pa_context_set_state_callback(
            context, [](pa_context*, void* l) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(l), 0); },
            loop);
        const char* server = options.server.empty() ? nullptr : options.server.c_str();
        bool ok = pa_context_connect(context, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
                  waitFor(
                      [this] {
                          auto s = pa_context_get_state(context);
                          return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
                      },
                      options.connectTimeout) &&
                  ready();
        if (!ok) {
            dropContext();
            if (!warned)
                std::fprintf(stderr, "sorrelwick: no sound server (PulseAudio or PipeWire) answers; volume and "
                                     "microphone controls are unavailable until one runs\n");
            warned = true;
            return false;
        }
        warned = false;
        return true;
    }

    /// Runs a request started by `start(context)` to its end (lock held); false on failure or
    /// time-out. A request that times out drops the connection: the next call connects anew.
    template <class Start>
    bool run(Start start) {
        if (!connect()) return false;
        pa_operation* op = start(context);
        if (!op) return false;
        bool finished = waitFor(
            [&] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING || !ready(); },
            options.operationTimeout);
        bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
        if (!done) pa_operation_cancel(op);
        pa_operation_unref(op);
        if (!finished || !ready()) dropContext();
        return done;
    }

    struct InfoRequest {
        pa_threaded_mainloop* loop;
        std::optional<DeviceInfo> info;
    };

    template <class Info>
    static void storeInfo(pa_context*, const Info* i, int eol, void* userdata) {
        auto* r = static_cast<InfoRequest*>(userdata);
        if (eol == 0 && i) r->info = DeviceInfo{i->index, i->volume, i->mute != 0};
        pa_threaded_mainloop_signal(r->loop, 0);
    }

    std::optional<DeviceInfo> sinkByName(const char* name) {
        InfoRequest r{loop, {}};
        if (!run([&](pa_context* c) { return pa_context_get_sink_info_by_name(c, name, storeInfo<pa_sink_info>, &r); }))
            return std::nullopt;
        return r.info;
    }
    std::optional<DeviceInfo> sourceByName(const char* name) {
        InfoRequest r{loop, {}};
        if (!run([&](pa_context* c) {
                return pa_context_get_source_info_by_name(c, name, storeInfo<pa_source_info>, &r);
            }))
            return std::nullopt;
        return r.info;
    }

    /// The sink or source a device id names.
    std::optional<DeviceInfo> device(AudioDeviceId id) {
        if (id == 0 || id == sourceBit) return std::nullopt;
        InfoRequest r{loop, {}};
        std::uint32_t index = (id & ~sourceBit) - 1;
        bool ok = (id & sourceBit)
                      ? run([&](pa_context* c) {
                            return pa_context_get_source_info_by_index(c, index, storeInfo<pa_source_info>, &r);
                        })
                      : run([&](pa_context* c) {
                            return pa_context_get_sink_info_by_index(c, index, storeInfo<pa_sink_info>, &r);
                        });
        if (!ok) return std::nullopt;
        return r.info;
    }

    struct SuccessRequest {
        pa_threaded_mainloop* loop;
        bool success = false;
    };

    static void storeSuccess(pa_context*, int success, void* userdata) {
        auto* r = static_cast<SuccessRequest*>(userdata);
        r->success = success != 0;
        pa_threaded_mainloop_signal(r->loop, 0);
    }

    bool setVolume(AudioDeviceId id, const pa_cvolume& volume) {
        SuccessRequest r{loop};
        std::uint32_t index = (id & ~sourceBit) - 1;
        bool ok = (id & sourceBit) ? run([&](pa_context* c) {
            return pa_context_set_source_volume_by_index(c, index, &volume, storeSuccess, &r);
        })
                                   : run([&](pa_context* c) {
                                         return pa_context_set_sink_volume_by_index(c, index, &volume, storeSuccess, &r);
                                     });
        return ok && r.success;
    }

    bool setMute(AudioDeviceId id, bool mute) {
        SuccessRequest r{loop};
        std::uint32_t index = (id & ~sourceBit) - 1;
        bool ok = (id & sourceBit)
                      ? run([&](pa_context* c) {
                            return pa_context_set_source_mute_by_index(c, index, mute, storeSuccess, &r);
                        })
                      : run([&](pa_context* c) { return pa_context_set_sink_mute_by_index(c, index, mute, storeSuccess, &r); });
        return ok && r.success;
    }

    /// The device if it has the property: output properties belong to sinks, input ones to
    /// sources, and the second channel only to devices with two or more.
    std::optional<DeviceInfo> deviceWith(AudioDeviceId id, AudioProperty property) {
        bool isSource = (id & sourceBit) != 0;
        if (isOutputProperty(property) == isSource) return std::nullopt;
        auto info = device(id);
        if (info && property == AudioProperty::channelVolume2 && info->volume.channels < 2) return std::nullopt;
        return info;
    }
};

PulseAudioHardware::PulseAudioHardware() : PulseAudioHardware(Options{}) {}
PulseAudioHardware::PulseAudioHardware(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
PulseAudioHardware::~PulseAudioHardware() = default;

std::optional<AudioDeviceId> PulseAudioHardware::defaultOutputDevice() {
    if (!impl_->loop) return std::nullopt;
    LoopLock lock(impl_->loop);
    auto info = impl_->sinkByName("@DEFAULT_SINK@");
    if (!info) return std::nullopt;
    return info->index + 1;
}

std::optional<AudioDeviceId> PulseAudioHardware::defaultInputDevice() {
    if (!impl_->loop) return std::nullopt;
    LoopLock lock(impl_->loop);
    auto info = impl_->sourceByName("@DEFAULT_SOURCE@");
    if (!info) return std::nullopt;
    return (info->index + 1) | sourceBit;
}

bool PulseAudioHardware::hasProperty(AudioDeviceId device, AudioProperty property) {
    if (!impl_->loop) return false;
    LoopLock lock(impl_->loop);
    return impl_->deviceWith(device, property).has_value();
}

bool PulseAudioHardware::isSettable(AudioDeviceId device, AudioProperty property) {
    // The server accepts volume and mute on every sink and source.
    return hasProperty(device, property);
}

std::optional<float> PulseAudioHardware::readLevel(AudioDeviceId device, AudioProperty property) {
    if (!impl_->loop) return std::nullopt;
    LoopLock lock(impl_->loop);
    auto info = impl_->deviceWith(device, property);
    if (!info) return std::nullopt;
    switch (property) {
    case AudioProperty::virtualMainVolume:
    case AudioProperty::inputVolume:
        return toLevel(pa_cvolume_avg(&info->volume));
    case AudioProperty::channelVolume1:
        return toLevel(info->volume.values[0]);
    case AudioProperty::channelVolume2:
        return toLevel(info->volume.values[1]);
    default:
        return std::nullopt;
    }
}

bool PulseAudioHardware::writeLevel(AudioDeviceId device, AudioProperty property, float level) {
    if (!impl_->loop) return false;
    LoopLock lock(impl_->loop);
    auto info = impl_->deviceWith(device, property);
    if (!info) return false;
    pa_cvolume volume = info->volume;
    pa_volume_t target = toVolume(level);
    switch (property) {
    case AudioProperty::virtualMainVolume:
    case AudioProperty::inputVolume: {
        pa_volume_t mean = pa_cvolume_avg(&volume);
        if (mean == PA_VOLUME_MUTED) {
            pa_cvolume_set(&volume, volume.channels, target);
        } else {
            // Same factor on every channel: the mean becomes the target and the balance stays.
            double factor = static_cast<double>(target) / mean;
            for (unsigned i = 0; i < volume.channels; ++i)
                volume.values[i] = static_cast<pa_volume_t>(
                    std::min<double>(PA_VOLUME_MAX, std::lround(volume.values[i] * factor)));
        }
        break;
    }
    case AudioProperty::channelVolume1:
        volume.values[0] = target;
        break;
    case AudioProperty::channelVolume2:
        volume.values[1] = target;
        break;
    default:
        return false;
    }
    return impl_->setVolume(device, volume);
}

std::optional<std::uint32_t> PulseAudioHardware::readFlag(AudioDeviceId device, AudioProperty property) {
    if (property != AudioProperty::outputMute && property != AudioProperty::inputMute) return std::nullopt;
    if (!impl_->loop) return std::nullopt;
    LoopLock lock(impl_->loop);
    auto info = impl_->deviceWith(device, property);
    if (!info) return std::nullopt;
    return info->muted ? 1u : 0u;
}

bool PulseAudioHardware::writeFlag(AudioDeviceId device, AudioProperty property, std::uint32_t flag) {
    if (property != AudioProperty::outputMute && property != AudioProperty::inputMute) return false;
    if (!impl_->loop) return false;
    LoopLock lock(impl_->loop);
    if (!impl_->deviceWith(device, property)) return false;
    return impl_->setMute(device, flag != 0);
}

} // namespace sorrelwick
