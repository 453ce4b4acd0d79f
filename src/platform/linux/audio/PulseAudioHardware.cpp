// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/audio/PulseAudioHardware.h"
#include "core/Log.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>

namespace sorrelwick {

namespace {

// Sinks and sources are numbered separately by the server; the top bit tells them apart and the
// +1 keeps 0 free to mean "no device".
constexpr AudioDeviceId sourceBit = 0x80000000u;

AudioDeviceId sinkId(std::uint32_t index) {
    return index + 1;
}
AudioDeviceId sourceId(std::uint32_t index) {
    return (index + 1) | sourceBit;
}
bool isSource(AudioDeviceId id) {
    return (id & sourceBit) != 0;
}
std::uint32_t indexOf(AudioDeviceId id) {
    return (id & ~sourceBit) - 1;
}

bool isOutputProperty(AudioProperty p) {
    return p == AudioProperty::virtualMainVolume || p == AudioProperty::channelVolume1 ||
           p == AudioProperty::channelVolume2 || p == AudioProperty::outputMute;
}

/// What the services need of a sink or a source.
struct DeviceInfo {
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

// Everything below runs with the loop's lock held: by the caller's thread inside the public
// calls, by the loop's thread inside the callbacks.
struct PulseAudioHardware::Impl {
    Options options;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    bool warned = false;
    std::thread connecting; // the early connection, joined when the hardware goes
    QuietSpell quiet;

    // What the server last told us, kept fresh by its change events, so a slide costs one round
    // trip per frame (the write) and reading costs none.
    std::optional<AudioDeviceId> defaultSink, defaultSource;
    // Counts the events that drop a kept default: an answer asked for before one of them is not kept.
    std::uint64_t defaultsDropped = 0;
    // PipeWire's PulseAudio service can keep naming the old default to a connection that was open
    // when a new device appeared and became the default, for as long as that connection lasts:
    // once devices have settled after coming or going, the next call connects anew.
    static constexpr std::chrono::milliseconds devicesSettleIn{1000};
    std::optional<std::chrono::steady_clock::time_point> reconnectAt;
    std::map<AudioDeviceId, DeviceInfo> devices;

    explicit Impl(Options o) : options(std::move(o)), quiet(options.quietAfterTimeout, options.clock) {
        loop = pa_threaded_mainloop_new();
        if (loop && pa_threaded_mainloop_start(loop) < 0) {
            pa_threaded_mainloop_free(loop);
            loop = nullptr;
        }
        if (!loop) Log::warning("cannot start the sound server client");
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

    std::chrono::steady_clock::time_point now() const {
        return options.clock ? options.clock() : std::chrono::steady_clock::now();
    }

    void dropContext() {
        reconnectAt.reset();
        defaultSink.reset();
        defaultSource.reset();
        devices.clear();
        if (!context) return;
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    bool ready() const { return context && pa_context_get_state(context) == PA_CONTEXT_READY; }

    /// Waits on the loop until `done()` or `seconds` pass; true when done.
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
        while (!done() && !alarm.rang)
            pa_threaded_mainloop_wait(loop);
        api->time_free(timer);
        return done();
    }

    /// Waits for a started request; false on failure or time-out. A time-out drops the connection
    /// (the next call connects anew) and keeps calls quiet for a while.
    bool finish(pa_operation* op) {
        if (!op) return false;
        bool finished =
            waitFor([&] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING || !ready(); },
                    options.operationTimeout);
        bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
        if (!done) pa_operation_cancel(op);
        pa_operation_unref(op);
        if (!finished) quiet.timedOut();
        if (!finished || !ready()) dropContext();
        return done;
    }

    /// A ready connection, connecting when there is none or the last one broke.
    bool connect() {
        if (!loop) return false;
        if (ready() && !(reconnectAt && now() >= *reconnectAt)) return true;
        dropContext();
        if (quiet.quiet()) return false;
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Sorrelwick");
        if (!context) return false;
        pa_context_set_state_callback(
            context,
            [](pa_context*, void* l) {
                pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(l), 0);
            },
            loop);
        const char* server = options.server.empty() ? nullptr : options.server.c_str();
        bool settled = true;
        if (pa_context_connect(context, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0)
            settled = waitFor(
                [this] {
                    auto s = pa_context_get_state(context);
                    return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
                },
                options.connectTimeout);
        if (!settled) quiet.timedOut();
        if (!ready()) {
            dropContext();
            if (!warned)
                Log::warning(
                    "no sound server (PulseAudio or PipeWire) answers; volume and microphone controls "
                    "are unavailable until one runs");
            warned = true;
            return false;
        }
        warned = false;
        return subscribe();
    }

    /// Subscribes to the changes of sinks, sources and the defaults. Waited for, so no change
    /// slips in between the lookups that follow and the subscription.
    bool subscribe() {
        pa_context_set_subscribe_callback(context, onEvent, this);
        auto mask = static_cast<pa_subscription_mask_t>(
            PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE);
        auto wake = [](pa_context*, int, void* l) {
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(l), 0);
        };
        return finish(pa_context_subscribe(context, mask, wake, loop)) && ready();
    }

    static void onEvent(pa_context* c, pa_subscription_event_type_t event, std::uint32_t index,
                        void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        auto type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            self->defaultSink.reset();
            self->defaultSource.reset();
            ++self->defaultsDropped;
            return;
        }
        bool sink = facility == PA_SUBSCRIPTION_EVENT_SINK;
        if (!sink && facility != PA_SUBSCRIPTION_EVENT_SOURCE) return;
        AudioDeviceId id = sink ? sinkId(index) : sourceId(index);
        if (type != PA_SUBSCRIPTION_EVENT_CHANGE) {
            (sink ? self->defaultSink : self->defaultSource).reset();
            ++self->defaultsDropped;
            self->reconnectAt = self->now() + devicesSettleIn;
            self->devices.erase(id);
            return;
        }
        if (!self->devices.count(id)) return;
        // Refreshed in the background. Replies come in request order, so a refresh asked before
        // one of our writes cannot overwrite what that write stored when it was acknowledged.
        pa_operation* op =
            sink ? pa_context_get_sink_info_by_index(c, index, onRefresh<pa_sink_info>, self)
                 : pa_context_get_source_info_by_index(c, index, onRefresh<pa_source_info>, self);
        if (op) pa_operation_unref(op);
    }

    template <class Info>
    static void onRefresh(pa_context*, const Info* i, int eol, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        if (eol != 0 || !i) return;
        AudioDeviceId id = std::is_same_v<Info, pa_sink_info> ? sinkId(i->index) : sourceId(i->index);
        auto it = self->devices.find(id);
        if (it != self->devices.end()) it->second = DeviceInfo{i->volume, i->mute != 0};
    }

    struct InfoRequest {
        Impl* self;
        bool sink;
        std::optional<AudioDeviceId> id;
    };

    template <class Info>
    static void storeInfo(pa_context*, const Info* i, int eol, void* userdata) {
        auto* r = static_cast<InfoRequest*>(userdata);
        if (eol == 0 && i) {
            r->id = r->sink ? sinkId(i->index) : sourceId(i->index);
            r->self->devices[*r->id] = DeviceInfo{i->volume, i->mute != 0};
        }
        pa_threaded_mainloop_signal(r->self->loop, 0);
    }

    std::optional<AudioDeviceId> defaultDevice(bool sink) {
        if (!connect()) return std::nullopt;
        auto& cached = sink ? defaultSink : defaultSource;
        if (cached) return cached;
        const std::uint64_t asked = defaultsDropped;
        InfoRequest r{this, sink, {}};
        bool ok = finish(
            sink ? pa_context_get_sink_info_by_name(context, "@DEFAULT_SINK@", storeInfo<pa_sink_info>, &r)
                 : pa_context_get_source_info_by_name(context, "@DEFAULT_SOURCE@", storeInfo<pa_source_info>,
                                                      &r));
        if (!ok || !ready()) return std::nullopt;
        // The default changed while we waited: answer, but ask again next time.
        if (defaultsDropped != asked) return r.id;
        return cached = r.id;
    }

    /// The sink or source a device id names, from what the server last reported.
    std::optional<DeviceInfo> device(AudioDeviceId id) {
        if (id == 0 || id == sourceBit || !connect()) return std::nullopt;
        if (auto it = devices.find(id); it != devices.end()) return it->second;
        InfoRequest r{this, !isSource(id), {}};
        bool ok = finish(
            isSource(id)
                ? pa_context_get_source_info_by_index(context, indexOf(id), storeInfo<pa_source_info>, &r)
                : pa_context_get_sink_info_by_index(context, indexOf(id), storeInfo<pa_sink_info>, &r));
        if (!ok || !r.id) return std::nullopt;
        return devices[id];
    }

    /// The device if it has the property: output properties belong to sinks, input ones to
    /// sources, and the second channel only to devices with two or more.
    std::optional<DeviceInfo> deviceWith(AudioDeviceId id, AudioProperty property) {
        if (isOutputProperty(property) == isSource(id)) return std::nullopt;
        auto info = device(id);
        if (info && property == AudioProperty::channelVolume2 && info->volume.channels < 2)
            return std::nullopt;
        return info;
    }

    struct WriteRequest {
        Impl* self;
        AudioDeviceId id;
        DeviceInfo written;
        bool success = false;
    };

    static void onWritten(pa_context*, int success, void* userdata) {
        auto* r = static_cast<WriteRequest*>(userdata);
        r->success = success != 0;
        if (r->success) {
            if (auto it = r->self->devices.find(r->id); it != r->self->devices.end()) it->second = r->written;
        } else {
            r->self->devices.erase(r->id);
        }
        pa_threaded_mainloop_signal(r->self->loop, 0);
    }

    /// Sends `after`'s mute flag (`mute`) or its volume; on success it is what we hold.
    bool write(AudioDeviceId id, const DeviceInfo& after, bool mute) {
        WriteRequest r{this, id, after};
        auto index = indexOf(id);
        pa_operation* op = nullptr;
        if (mute)
            op = isSource(id)
                     ? pa_context_set_source_mute_by_index(context, index, after.muted, onWritten, &r)
                     : pa_context_set_sink_mute_by_index(context, index, after.muted, onWritten, &r);
        else
            op = isSource(id)
                     ? pa_context_set_source_volume_by_index(context, index, &after.volume, onWritten, &r)
                     : pa_context_set_sink_volume_by_index(context, index, &after.volume, onWritten, &r);
        return finish(op) && r.success;
    }
};

PulseAudioHardware::PulseAudioHardware() : PulseAudioHardware(Options{}) {}
PulseAudioHardware::PulseAudioHardware(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
PulseAudioHardware::~PulseAudioHardware() {
    if (impl_->connecting.joinable()) impl_->connecting.join();
}

void PulseAudioHardware::connectInBackground() {
    if (!impl_->loop || impl_->connecting.joinable()) return;
    impl_->connecting = std::thread([impl = impl_.get()] {
        LoopLock lock(impl->loop);
        if (auto sink = impl->defaultDevice(true)) impl->device(*sink);
    });
}

std::optional<AudioDeviceId> PulseAudioHardware::defaultOutputDevice() {
    if (!impl_->loop) return std::nullopt;
    LoopLock lock(impl_->loop);
    return impl_->defaultDevice(true);
}

std::optional<AudioDeviceId> PulseAudioHardware::defaultInputDevice() {
    if (!impl_->loop) return std::nullopt;
    LoopLock lock(impl_->loop);
    return impl_->defaultDevice(false);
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
    DeviceInfo after = *info;
    pa_cvolume& volume = after.volume;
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
                volume.values[i] = static_cast<pa_volume_t>(std::min<double>(
                    PA_VOLUME_MAX, static_cast<double>(std::lround(volume.values[i] * factor))));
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
    return impl_->write(device, after, /*mute=*/false);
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
    auto info = impl_->deviceWith(device, property);
    if (!info) return false;
    DeviceInfo after = *info;
    after.muted = flag != 0;
    return impl_->write(device, after, /*mute=*/true);
}

} // namespace sorrelwick
