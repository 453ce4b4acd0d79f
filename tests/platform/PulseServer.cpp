// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseServer.h"

#include "ChildProcess.h"

#include <pulse/pulseaudio.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorrelwick::testing {

namespace {

// PulseAudio needs only this binary. PipeWire needs the next three together with a private message
// bus. installed() checks each one for execute permission before any start.
constexpr const char* program = "/usr/bin/pulseaudio";
constexpr const char* pipewire = "/usr/bin/pipewire";
constexpr const char* pipewirePulse = "/usr/bin/pipewire-pulse";
constexpr const char* wireplumber = "/usr/bin/wireplumber";

// PipeWire has no null source module, and null sinks loaded at run time belong to its PulseAudio
// service: the test devices are declared to the daemon instead.
constexpr const char* pipewireDevices = R"(context.objects = [
    { factory = adapter
      args = { factory.name = support.null-audio-sink node.name = "testsink"
               media.class = Audio/Sink audio.position = [ FL FR ] } }
    { factory = adapter
      args = { factory.name = support.null-audio-sink node.name = "testsrc"
               media.class = Audio/Source/Virtual audio.position = [ FL FR ] } }
]
)";

/// A short-lived connection of the test's own, independent of the adapter under test.
class Probe {
public:
    // Connects with autospawn off, so an absent server fails instead of another one being started.
    // It then spins until the context is READY or has left the good states. ready_ is true only
    // for READY within spin's ten seconds; when pa_context_connect itself returns a negative
    // value, ready_ stays false.
    explicit Probe(const std::string& address) {
        loop_ = pa_mainloop_new();
        context_ = pa_context_new(pa_mainloop_get_api(loop_), "probe");
        if (pa_context_connect(context_, address.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0)
            ready_ = spin([this] {
                         auto s = pa_context_get_state(context_);
                         return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
                     }) &&
                     pa_context_get_state(context_) == PA_CONTEXT_READY;
    }
    // The context was created on the loop's API, so it is disconnected and released before the
    // loop is freed.
    ~Probe() {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        pa_mainloop_free(loop_);
    }
    // The destructor frees the raw loop and context, so a copy would free them twice.
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool ready() const { return ready_; }
    pa_context* context() const { return context_; }

    /// Runs the loop until `done()`, for at most ten seconds (a busy machine is slow, not broken).
    template <class Done>
    bool spin(Done done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // The timeout is in microseconds: 10'000 is 10 ms. poll therefore returns at least
            // every 10 ms, and done() and the deadline are checked again even when no event
            // arrives.
            pa_mainloop_prepare(loop_, 10'000);
            pa_mainloop_poll(loop_);
            pa_mainloop_dispatch(loop_);
        }
        return true;
    }
    // Takes over op and unrefs it on every path. A null op, as the pa_context_* requests give when
    // they cannot be sent, is false. True means only that the operation stopped running in time,
    // whether it finished or was cancelled; it does not mean the command succeeded.
    bool finish(pa_operation* op) {
        if (!op) return false;
        bool ok = spin([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
        pa_operation_unref(op);
        return ok;
    }

private:
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool ready_ = false;
};

// A temporary Probe connects, reports whether it reached READY, and disconnects again in its
// destructor.
bool answers(const std::string& address) {
    return Probe(address).ready();
}

// Connects rather than testing whether the path exists, because a socket file can outlive the
// daemon that made it. The path is cut to fit sun_path, and the zero-initialised address keeps the
// final byte as the terminator.
bool listening(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    bool up = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0) ::close(fd);
    return up;
}

struct Defaults {
    std::string sink, source;
};

// Gives nullopt when the probe cannot connect or the query does not finish. A missing default name
// becomes an empty string, so a server without defaults still yields a value.
std::optional<Defaults> defaults(const std::string& address) {
    Probe probe(address);
    std::optional<Defaults> out;
    // The lambda captures nothing, so it converts to the C callback pointer. The optional to fill
    // travels through userdata.
    auto store = [](pa_context*, const pa_server_info* i, void* userdata) {
        if (i)
            *static_cast<std::optional<Defaults>*>(userdata) =
                Defaults{i->default_sink_name ? i->default_sink_name : "",
                         i->default_source_name ? i->default_source_name : ""};
    };
    if (!probe.ready() || !probe.finish(pa_context_get_server_info(probe.context(), store, &out)))
        return std::nullopt;
    return out;
}

// One callback serves both sink and source info, since both carry volume and mute. The library
// calls it once per item and once more with eol nonzero; only a real item writes out, so an
// unknown name leaves out empty. Each channel becomes a fraction of PA_VOLUME_NORM: 32768 of 65536
// gives 0.5.
template <class Info>
void collect(pa_context*, const Info* i, int eol, void* userdata) {
    auto* out = static_cast<std::optional<PulseServer::Levels>*>(userdata);
    if (eol != 0 || !i) return;
    PulseServer::Levels levels;
    for (unsigned c = 0; c < i->volume.channels; ++c)
        levels.channels.push_back(static_cast<double>(i->volume.values[c]) / PA_VOLUME_NORM);
    levels.muted = i->mute != 0;
    *out = levels;
}

} // namespace

// Gives nullopt both when the probe fails and when the server knows no sink of that name, because
// collect then never fills out.
std::optional<PulseServer::Levels> PulseServer::sink(const std::string& name) const {
    Probe probe(address());
    std::optional<Levels> out;
    if (!probe.ready() || !probe.finish(pa_context_get_sink_info_by_name(probe.context(), name.c_str(),
                                                                         collect<pa_sink_info>, &out)))
        return std::nullopt;
    return out;
}

// Works like sink(): an unknown source name also gives nullopt.
std::optional<PulseServer::Levels> PulseServer::source(const std::string& name) const {
    Probe probe(address());
    std::optional<Levels> out;
    if (!probe.ready() || !probe.finish(pa_context_get_source_info_by_name(probe.context(), name.c_str(),
                                                                           collect<pa_source_info>, &out)))
        return std::nullopt;
    return out;
}

// The channel count comes from the vector's size. Each fraction is rounded to the nearest
// pa_volume_t: 0.5 gives 0.5 × 65536 + 0.5 = 32768.5, stored as 32768. The success callback is
// null, so the result says only whether the operation ended in time.
bool PulseServer::setSinkChannels(const std::string& name, const std::vector<double>& channels) const {
    Probe probe(address());
    if (!probe.ready()) return false;
    pa_cvolume volume;
    pa_cvolume_init(&volume);
    volume.channels = static_cast<std::uint8_t>(channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i)
        volume.values[i] = static_cast<pa_volume_t>(channels[i] * PA_VOLUME_NORM + 0.5);
    return probe.finish(
        pa_context_set_sink_volume_by_name(probe.context(), name.c_str(), &volume, nullptr, nullptr));
}

// Loads a two-channel null sink under the given name. With makeDefault false, a finished load is
// enough.
bool PulseServer::addSink(const std::string& name, bool makeDefault) const {
    Probe probe(address());
    if (!probe.ready()) return false;
    std::string args = "sink_name=" + name + " channels=2";
    if (!probe.finish(
            pa_context_load_module(probe.context(), "module-null-sink", args.c_str(), nullptr, nullptr)))
        return false;
    if (!makeDefault) return true;
    // PipeWire makes the node a moment after the module loads, and only a known node can become the
    // default: ask until the server names it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Each round sends set-default again, then reads the defaults back through a fresh connection.
    // It sleeps 20 ms between rounds until the sink is named or ten seconds pass. A set request
    // that cannot finish ends the wait at once.
    while (true) {
        if (!probe.finish(pa_context_set_default_sink(probe.context(), name.c_str(), nullptr, nullptr)))
            return false;
        auto now = defaults(address());
        if (now && now->sink == name) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<std::uint32_t> PulseServer::clients(const std::string& name) const {
    Probe probe(address());
    // Found holds the name by reference, which is sound because found lives only inside this call.
    struct Found {
        const std::string& name;
        std::vector<std::uint32_t> indices;
    } found{name, {}};
    auto collect = [](pa_context*, const pa_client_info* i, int eol, void* userdata) {
        auto* f = static_cast<Found*>(userdata);
        // Only exact name matches count. Unnamed clients are skipped, and every client with the
        // same name is listed.
        if (eol == 0 && i && i->name && f->name == i->name) f->indices.push_back(i->index);
    };
    if (!probe.ready() || !probe.finish(pa_context_get_client_info_list(probe.context(), collect, &found)))
        return {};
    return found.indices;
}

// The runtime folder, home and log all sit inside dir, so nothing from the user's own session is
// read or written.
PulseServer::PulseServer(const TempDir& dir, Kind kind) : kind_(kind) {
    runtime_ = (dir.path() / "xdg").string();
    home_ = (dir.path() / "home").string();
    log_ = (dir.path() / (std::string(name(kind)) + ".log")).string();
    std::filesystem::create_directories(runtime_);
    // permissions() replaces the mode here, leaving the runtime folder readable, writable and
    // searchable by the owner only.
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(home_);
    // The client side of the test process keeps its cookie here too, away from the real home.
    ::setenv("PULSE_COOKIE", (dir.path() / "cookie").c_str(), 1);
}

// Destruction goes through kill(), so the children and the private bus end with this object.
PulseServer::~PulseServer() {
    kill();
}

bool PulseServer::installed(Kind kind) {
    if (kind == Kind::pulseaudio) return ::access(program, X_OK) == 0;
    return ::access(pipewire, X_OK) == 0 && ::access(pipewirePulse, X_OK) == 0 &&
           ::access(wireplumber, X_OK) == 0 && PrivateBus::installed();
}

const char* PulseServer::name(Kind kind) {
    return kind == Kind::pulseaudio ? "pulseaudio" : "pipewire";
}

// The same socket path that waitForSocket watches for under runtime_/pulse.
std::string PulseServer::address() const {
    return "unix:" + runtime_ + "/pulse/native";
}

// Any failed start kills whatever part did come up, so a failure leaves no children behind and
// start() can be called again.
bool PulseServer::start() {
    problem_.clear();
    if (kind_ == Kind::pulseaudio ? startPulseAudio() : startPipeWire()) return true;
    kill();
    return false;
}

bool PulseServer::startPulseAudio() {
    // Runtime, pulse runtime, home and config all point into the test folder.
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime_,
                                    "PULSE_RUNTIME_PATH=" + runtime_ + "/pulse", "HOME=" + home_,
                                    "XDG_CONFIG_HOME=" + home_ + "/.config", "PATH=/usr/bin:/bin"};
    // -n skips the default startup script, so only the three -L modules load: the test sink, the
    // test source and the unix socket. An idle time of -1 keeps the daemon running without
    // clients. Shared memory is off.
    std::vector<std::string> args = {program,
                                     "-n",
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "--disable-shm=true",
                                     "--use-pid-file=false",
                                     "-L",
                                     "module-null-sink sink_name=testsink channels=2",
                                     "-L",
                                     "module-null-source source_name=testsrc",
                                     "-L",
                                     "module-native-protocol-unix"};
    // A negative pid means the child could not be started.
    pid_ = startChild(args, env, log_);
    if (pid_ < 0) {
        problem_ = "cannot start pulseaudio";
        return false;
    }
    return waitForSocket(pid_, 10);
}

bool PulseServer::startPipeWire() {
    auto config = home_ + "/.config";
    std::filesystem::create_directories(config + "/pipewire/pipewire.conf.d");
    // The daemon reads pipewire.conf.d under XDG_CONFIG_HOME when it starts, so the devices must
    // be written first. The stream's state after the write decides success.
    if (!(std::ofstream(config + "/pipewire/pipewire.conf.d/10-test-devices.conf") << pipewireDevices)) {
        problem_ = "cannot write the PipeWire configuration";
        return false;
    }
    // The session manager needs a session bus; never the user's.
    busDir_ = std::make_unique<TempDir>();
    // The bus lives inside busDir_. kill() resets the bus before the folder.
    bus_ = std::make_unique<PrivateBus>(*busDir_);
    if (!bus_->start()) {
        problem_ = "the private message bus did not start";
        return false;
    }
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime_,
                                    "HOME=" + home_,
                                    "XDG_CONFIG_HOME=" + config,
                                    "XDG_STATE_HOME=" + home_ + "/.local/state",
                                    "DBUS_SESSION_BUS_ADDRESS=" + bus_->address(),
                                    "PATH=/usr/bin:/bin"};
    // The order matters: the daemon first, then a wait for its socket, then the session manager,
    // then the PulseAudio service. The daemon goes into helpers_ so that kill() stops it.
    pid_t daemon = startChild({pipewire}, env, log_);
    if (daemon < 0) {
        problem_ = "cannot start pipewire";
        return false;
    }
    helpers_.push_back(daemon);
    // The session manager gives up when the daemon does not listen yet; after a restart the
    // killed daemon's socket file is still there, so connect rather than look.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The wait is bounded. On timeout the start carries on, and the later waits report the
    // failure.
    while (!listening(runtime_ + "/pipewire-0") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pid_t manager = startChild({wireplumber}, env, log_);
    // A manager that did not start is not recorded. Its failure is reported together with
    // pipewire-pulse's, after both were tried, and start() then kills whatever did run.
    if (manager > 0) helpers_.push_back(manager);
    pid_ = startChild({pipewirePulse}, env, log_);
    if (manager < 0 || pid_ < 0) {
        problem_ = "cannot start wireplumber or pipewire-pulse";
        return false;
    }
    // PipeWire must also wait until its defaults name the test devices.
    return waitForSocket(pid_, 10) && waitForDefaults();
}

// runtime_ is watched for the pulse folder being created. Once that folder exists, it is watched
// too, for the socket file.
bool PulseServer::waitForSocket(pid_t pid, double seconds) {
    // Bounded wait for the socket to answer, woken by file creation in the runtime folders.
    int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ::inotify_add_watch(watch, runtime_.c_str(), IN_CREATE);
    bool watchingPulse = false;
    // A double duration allows fractional seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!watchingPulse && std::filesystem::exists(runtime_ + "/pulse"))
            watchingPulse = ::inotify_add_watch(watch, (runtime_ + "/pulse").c_str(), IN_CREATE) >= 0;
        int status = 0;
        // WNOHANG reaps a child that already exited without blocking. pid_ is cleared so that
        // kill() does not signal a reaped pid.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            if (pid == pid_) pid_ = -1;
            problem_ = std::string(name(kind_)) + " exited at start; see " + log_;
            ::close(watch);
            return false;
        }
        // The cheap existence check comes before a full protocol connection through answers().
        if (std::filesystem::exists(runtime_ + "/pulse/native") && answers(address())) {
            ::close(watch);
            return true;
        }
        pollfd fd{watch, POLLIN, 0};
        // Events only wake the loop early and are not inspected. The read loop drains the
        // non-blocking descriptor so the next poll waits for new events.
        if (::poll(&fd, 1, 20) > 0) {
            char events[4096];
            while (::read(watch, events, sizeof events) > 0) {
            }
        }
    }
    ::close(watch);
    // std::to_string of a double prints six decimals, so 10 becomes "10.000000 s".
    problem_ = std::string(name(kind_)) + " did not answer within " + std::to_string(seconds) + " s";
    return false;
}

bool PulseServer::waitForDefaults() {
    // PipeWire answers before its session manager has chosen the defaults, and may choose others.
    std::optional<Defaults> seen;
    // Keeps the last defaults seen so that the failure message can name them.
    auto chosen = [&] {
        seen = defaults(address());
        return seen && seen->sink == "testsink" && seen->source == "testsrc";
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // For the first two seconds the session manager is left to pick. After that the test names its
    // devices itself, while polling every 20 ms until ten seconds have passed.
    auto nameThem = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    bool named = false;
    while (!chosen()) {
        auto now = std::chrono::steady_clock::now();
        if (now > deadline) {
            problem_ = "the server did not take testsink and testsrc as its defaults (it names " +
                       (seen ? "\"" + seen->sink + "\" and \"" + seen->source + "\"" : std::string("none")) +
                       "); see " + log_;
            return false;
        }
        if (!named && now > nameThem) {
            Probe probe(address());
            // named stays false unless both requests finish, so a failed attempt is repeated on
            // the next round.
            named =
                probe.ready() &&
                probe.finish(pa_context_set_default_sink(probe.context(), "testsink", nullptr, nullptr)) &&
                probe.finish(pa_context_set_default_source(probe.context(), "testsrc", nullptr, nullptr));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The protocol server goes first, then the helpers, the bus and its folder. helpers_ is emptied so
// that a later start() begins with a clean set.
void PulseServer::kill() {
    stopChild(pid_);
    pid_ = -1;
    for (pid_t helper : helpers_)
        stopChild(helper);
    helpers_.clear();
    bus_.reset();
    busDir_.reset();
}

// Only the protocol process is stopped. Under PipeWire the daemon and session manager keep
// running. pid_ ≤ 0 means there is nothing to stop.
void PulseServer::pause() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void PulseServer::resume() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

} // namespace sorrelwick::testing
