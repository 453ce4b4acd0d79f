#include "PulseServer.h"

#include "ChildProcess.h"

#include <pulse/pulseaudio.h>

#include <filesystem>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorrelwick::testing {

namespace {

constexpr const char* program = "/usr/bin/pulseaudio";

/// A short-lived connection of the test's own, independent of the adapter under test.
class Probe {
public:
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
    ~Probe() {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        pa_mainloop_free(loop_);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool ready() const { return ready_; }
    pa_context* context() const { return context_; }

    /// Runs the loop until `done()`, for at most two seconds.
    template <class Done>
    bool spin(Done done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pa_mainloop_prepare(loop_, 10'000);
            pa_mainloop_poll(loop_);
            pa_mainloop_dispatch(loop_);
        }
        return true;
    }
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

bool answers(const std::string& address) {
    return Probe(address).ready();
}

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

std::optional<PulseServer::Levels> PulseServer::sink(const std::string& name) const {
    Probe probe(address());
    std::optional<Levels> out;
    if (!probe.ready() || !probe.finish(pa_context_get_sink_info_by_name(probe.context(), name.c_str(),
                                                                         collect<pa_sink_info>, &out)))
        return std::nullopt;
    return out;
}

std::optional<PulseServer::Levels> PulseServer::source(const std::string& name) const {
    Probe probe(address());
    std::optional<Levels> out;
    if (!probe.ready() || !probe.finish(pa_context_get_source_info_by_name(probe.context(), name.c_str(),
                                                                           collect<pa_source_info>, &out)))
        return std::nullopt;
    return out;
}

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

bool PulseServer::addSink(const std::string& name, bool makeDefault) const {
    Probe probe(address());
    if (!probe.ready()) return false;
    std::string args = "sink_name=" + name + " channels=2";
    if (!probe.finish(
            pa_context_load_module(probe.context(), "module-null-sink", args.c_str(), nullptr, nullptr)))
        return false;
    return !makeDefault ||
           probe.finish(pa_context_set_default_sink(probe.context(), name.c_str(), nullptr, nullptr));
}

PulseServer::PulseServer(const TempDir& dir) {
    runtime_ = (dir.path() / "xdg").string();
    home_ = (dir.path() / "home").string();
    log_ = (dir.path() / "pulse.log").string();
    std::filesystem::create_directories(runtime_);
    std::filesystem::create_directories(home_);
    // The client side of the test process keeps its cookie here too, away from the real home.
    ::setenv("PULSE_COOKIE", (dir.path() / "cookie").c_str(), 1);
}

PulseServer::~PulseServer() {
    kill();
}

bool PulseServer::installed() {
    return ::access(program, X_OK) == 0;
}

std::string PulseServer::address() const {
    return "unix:" + runtime_ + "/pulse/native";
}

bool PulseServer::start() {
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime_,
                                    "PULSE_RUNTIME_PATH=" + runtime_ + "/pulse", "HOME=" + home_,
                                    "XDG_CONFIG_HOME=" + home_ + "/.config", "PATH=/usr/bin:/bin"};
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
    pid_ = startChild(args, env, log_);
    if (pid_ < 0) {
        problem_ = "cannot start pulseaudio";
        return false;
    }

    // Bounded wait for the socket to answer, woken by file creation in the runtime folders.
    int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ::inotify_add_watch(watch, runtime_.c_str(), IN_CREATE);
    bool watchingPulse = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!watchingPulse && std::filesystem::exists(runtime_ + "/pulse"))
            watchingPulse = ::inotify_add_watch(watch, (runtime_ + "/pulse").c_str(), IN_CREATE) >= 0;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            problem_ = "pulseaudio exited at start; see " + log_;
            return false;
        }
        if (std::filesystem::exists(runtime_ + "/pulse/native") && answers(address())) {
            ::close(watch);
            return true;
        }
        pollfd fd{watch, POLLIN, 0};
        if (::poll(&fd, 1, 20) > 0) {
            char events[4096];
            while (::read(watch, events, sizeof events) > 0) {
            }
        }
    }
    ::close(watch);
    problem_ = "pulseaudio did not answer within 10 s";
    kill();
    return false;
}

void PulseServer::kill() {
    stopChild(pid_);
    pid_ = -1;
}

void PulseServer::pause() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void PulseServer::resume() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

} // namespace sorrelwick::testing
