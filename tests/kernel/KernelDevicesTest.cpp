// SPDX-License-Identifier: GPL-3.0-or-later
// The touchpad module against a real kernel: a touchpad made from a recording of a real pad is
// grabbed, its clone made through uinput, and what a reader of the clone receives is compared
// with what the forwarding policy decided; the desktop's view through libinput; keyboards typing
// and holding modifiers; a pad unplugged mid-slide; the probe. Runs inside tests/vm/run-in-vm.sh.

#include "KernelSupport.h"

#include "engine/MultitouchSource.h"
#include "engine/VrekController.h"
#include "multitouch/EvemuRecording.h"
#include "multitouch/ForwardingPolicy.h"
#include "multitouch/KeyboardActivity.h"
#include "multitouch/KeyboardReader.h"
#include "multitouch/UinputClone.h"
#include "platform/EventFlags.h"
#include "platform/MultitouchModule.h"
#include "platform/linux/input/KeyboardModifiers.h"
#include "recogniser/EdgeEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace sorrelwick;
using namespace sorrelwick::kernel;
using namespace sorrelwick::multitouch;

namespace {

// Recording of a real pad sliding on its right edge; EvemuPad builds a pad from it, and tests
// replay its events on that pad.
const std::string padRecording = std::string(MT_TEST_DATA) + "/right-edge-slide.txt";

// Returns the parsed recording. On a parse error it marks the test failed and returns an empty
// recording, so the caller goes on with no events rather than stopping.
EvemuRecording load(const std::string& path) {
    auto result = EvemuRecording::load(path);
    if (auto* error = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *error;
        return {};
    }
    return std::get<EvemuRecording>(std::move(result));
}

/// Frames on the recorded pad (3209 × 2097, one finger): a finger moving through the middle, a
/// click on the way.
std::vector<InputEvent> pointing(double start = 1.0) {
    // Builds 32 frames 12 ms apart: one landing, 30 moves and one lift. The moves go from (1212,
    // 905) to (1560, 1050). BTN_LEFT is pressed in move 20 and released in move 24.
    std::vector<InputEvent> events;
    double t = start;
    // Each frame stamps its events with the current t, then moves t on by 12 ms, so frame k lands
    // at start + 0.012·k.
    auto frame = [&](std::vector<InputEvent> body) {
        for (InputEvent& e : body)
            events.push_back({t, e.type, e.code, e.value});
        // Gives the device clock in microseconds from the first frame, plus 100. The first frame
        // reads 100 and the second 12100. No value repeats, so KernelFilter never drops this event
        // as unchanged.
        events.push_back({t, EV_MSC, MSC_TIMESTAMP, static_cast<int>((t - start) * 1e6) + 100});
        events.push_back({t, EV_SYN, SYN_REPORT, 0});
        t += 0.012;
    };
    frame({{0, EV_ABS, ABS_MT_TRACKING_ID, 7},
           {0, EV_ABS, ABS_MT_POSITION_X, 1200},
           {0, EV_ABS, ABS_MT_POSITION_Y, 900},
           {0, EV_ABS, ABS_X, 1200},
           {0, EV_ABS, ABS_Y, 900},
           {0, EV_KEY, BTN_TOUCH, 1},
           {0, EV_KEY, BTN_TOOL_FINGER, 1}});
    // Each move changes both the multitouch and the single-touch axes, so every frame changes the
    // finger's state. Statistics that count changed states rely on this.
    for (int i = 1; i <= 30; ++i) {
        const int x = 1200 + 12 * i, y = 900 + 5 * i;
        std::vector<InputEvent> body = {{0, EV_ABS, ABS_MT_POSITION_X, x},
                                        {0, EV_ABS, ABS_MT_POSITION_Y, y},
                                        {0, EV_ABS, ABS_X, x},
                                        {0, EV_ABS, ABS_Y, y}};
        if (i == 20) body.push_back({0, EV_KEY, BTN_LEFT, 1});
        if (i == 24) body.push_back({0, EV_KEY, BTN_LEFT, 0});
        frame(body);
    }
    frame({{0, EV_ABS, ABS_MT_TRACKING_ID, -1}, {0, EV_KEY, BTN_TOUCH, 0}, {0, EV_KEY, BTN_TOOL_FINGER, 0}});
    return events;
}

/// The events a reader of the pad gets for `written`, as the input core passes them: unchanged
/// values dropped, slot changes sent only before a slot's own values, empty frames dropped.
class KernelFilter {
public:
    // Only complete frames are returned. Events after the last SYN_REPORT stay in the local frame
    // and are discarded. Filter state carries over between calls, so one instance models a single
    // reader across several writes.
    std::vector<InputEvent> pass(const std::vector<InputEvent>& written) {
        std::vector<InputEvent> out, frame;
        for (const InputEvent& e : written) {
            // SYN events other than SYN_REPORT are ignored and never end a frame.
            if (e.type == EV_SYN && e.code != SYN_REPORT) continue;
            if (e.type == EV_SYN) {
                // A frame left empty after dropping unchanged values yields neither events nor its
                // SYN_REPORT. Any EV_MSC event counts as content, so a frame that changes only
                // MSC_TIMESTAMP still passes.
                if (!frame.empty()) {
                    out.insert(out.end(), frame.begin(), frame.end());
                    out.push_back(e);
                }
                frame.clear();
            } else if (e.type == EV_ABS && e.code == ABS_MT_SLOT) {
                staged_ = e.value;
            } else if (e.type == EV_ABS && e.code >= ABS_MT_TOUCH_MAJOR && e.code <= ABS_MT_TOOL_Y) {
                int& old = mt_[static_cast<std::size_t>(staged_)][e.code - ABS_MT_TOUCH_MAJOR];
                if (old == e.value) continue;
                old = e.value;
                // sent_ persists across frames. If slot 1 was last sent, a later change in slot 1
                // goes out without a new ABS_MT_SLOT.
                if (staged_ != sent_) frame.push_back({e.time, EV_ABS, ABS_MT_SLOT, staged_});
                sent_ = staged_;
                frame.push_back(e);
            } else if (e.type == EV_ABS || e.type == EV_KEY) {
                // Other absolute axes and keys keep their last value per code. Repeating the
                // current value drops the event, the same way a held BTN_TOUCH of 1 is dropped.
                int& old = e.type == EV_ABS ? abs_[e.code] : keys_[e.code];
                if (old == e.value) continue;
                old = e.value;
                frame.push_back(e);
            } else {
                // Every other type, EV_MSC included, always passes and marks the frame as not
                // empty.
                frame.push_back(e);
            }
        }
        return out;
    }
    // Every slot starts with tracking id −1, as on an idle pad. A finger's first positive id
    // therefore counts as a change and is kept.
    KernelFilter() {
        for (auto& slot : mt_)
            slot.fill(0);
        for (auto& slot : mt_)
            slot[ABS_MT_TRACKING_ID - ABS_MT_TOUCH_MAJOR] = -1;
    }

private:
    std::array<std::array<int, 14>, 16> mt_{};
    std::array<int, KEY_CNT> keys_{};
    std::array<int, ABS_CNT> abs_{};
    int staged_ = 0, sent_ = 0;
};

/// The clone's states, one per frame that changed it (the slot being addressed left aside).
std::vector<PadState> statesOf(const std::vector<std::vector<InputEvent>>& frames) {
    // Slots on the pad's state are reset before comparison, so frames that only address another
    // slot do not count as a change.
    std::vector<PadState> states;
    PadState state;
    for (const auto& frame : frames) {
        for (const InputEvent& e : frame)
            state.apply(e);
        PadState shown = state;
        shown.slot = 0;
        // The first state is kept only if it differs from an idle pad. Each later state is kept
        // only if it differs from the previous one. A frame that changes only the timestamp
        // therefore adds nothing.
        if (states.empty() ? !(shown == PadState()) : !(shown == states.back())) states.push_back(shown);
    }
    return states;
}

// Covers slots 0–2: tracking id, x, BTN_TOUCH and BTN_LEFT. It indexes each slot by code minus
// 0x30, the value of ABS_MT_TOUCH_MAJOR, which is the layout KernelFilter uses.
std::string describe(const PadState& s) {
    std::string out;
    for (int i = 0; i < 3; ++i)
        out += "slot" + std::to_string(i) + " id=" + std::to_string(s.mt[i][ABS_MT_TRACKING_ID - 0x30]) +
               " x=" + std::to_string(s.mt[i][ABS_MT_POSITION_X - 0x30]) + " ";
    return out + "touch=" + std::to_string(s.key(BTN_TOUCH)) + " left=" + std::to_string(s.key(BTN_LEFT));
}

/// The module loaded as the app loads it, its frames going to the real recogniser, whose verdicts
/// and pointer freezes go back to the module, as the app's controller does. What was decided is
/// kept, so the same decisions can be replayed on a policy of our own.
class ModuleRig {
public:
    // The frame callback receives no context pointer, so rig_ lets it find this object. Only one
    // ModuleRig may exist at a time. If dlopen fails, no symbols are looked up, and start()
    // reports the dlerror text.
    ModuleRig() {
        rig_ = this;
        lib_ = ::dlopen(MT_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!lib_) return;
        createList = sym<MTDeviceCreateListFn>("MTDeviceCreateList");
        count = sym<MTDeviceListGetCountFn>("MTDeviceListGetCount");
        device = sym<MTDeviceListGetDeviceFn>("MTDeviceListGetDevice");
        releaseList = sym<MTDeviceListReleaseFn>("MTDeviceListRelease");
        registerCallback = sym<MTRegisterContactFrameCallbackFn>("MTRegisterContactFrameCallback");
        unregisterCallback = sym<MTUnregisterContactFrameCallbackFn>("MTUnregisterContactFrameCallback");
        startDevice = sym<MTDeviceStartFn>("MTDeviceStart");
        stopDevice = sym<MTDeviceStopFn>("MTDeviceStop");
        running = sym<MTDeviceIsRunningFn>("MTDeviceIsRunning");
        palms = sym<MTDeviceGetPalmCountFn>("MTDeviceGetPalmCount");
        withholdStart = sym<MTWithholdStartFn>("MTWithholdStart");
        withholdStop = sym<MTWithholdStopFn>("MTWithholdStop");
        associate = sym<MTWithholdSetPointerAssociatedFn>("MTWithholdSetPointerAssociated");
    }
    // Stops first, so no callback can run while the list is released or after rig_ is cleared.
    ~ModuleRig() {
        stop();
        if (list_) releaseList(list_);
        rig_ = nullptr;
    }

    /// Starts the only touchpad there is; false with `problem` told.
    bool start(bool withhold) {
        // Fails unless exactly one touchpad is listed, so any other input device present breaks
        // the rig.
        if (!lib_) return fail(std::string("cannot load the module: ") + ::dlerror());
        list_ = createList();
        if (count(list_) != 1) return fail("touchpads found: " + std::to_string(count(list_)));
        dev_ = device(list_, 0);
        // The callback is registered before the device starts, so the first frame the module reads
        // is not missed.
        registerCallback(dev_, &ModuleRig::onFrame);
        if (const int rc = startDevice(dev_, 0)) return fail(std::string("start: ") + std::strerror(rc));
        // Withholding takes this object as the hooks' context. Verdicts and button answers then
        // come from the same engine that saw the frames.
        if (withhold) {
            const MTWithholdHooks hooks{this, &ModuleRig::onVerdict, &ModuleRig::onButton};
            if (const int rc = withholdStart(&hooks))
                return fail(std::string("withhold: ") + std::strerror(rc));
            withholding_ = true;
        }
        return true;
    }
    void stop() {
        // Withholding is ended before the device stops. Both flags are cleared, so a second call,
        // as the destructor makes after a test's own stop(), does nothing.
        if (withholding_) withholdStop();
        withholding_ = false;
        if (dev_) {
            unregisterCallback(dev_, &ModuleRig::onFrame);
            stopDevice(dev_);
        }
        dev_ = nullptr;
    }
    bool isRunning() const { return dev_ && running(dev_); }
    std::int64_t palmCount() const { return palms(dev_); }

    std::size_t framesSeen() {
        std::lock_guard lock(mutex_);
        return framesSeen_;
    }
    std::size_t verdictsGiven() {
        std::lock_guard lock(mutex_);
        return verdicts_.size();
    }
    template <class F>
    auto locked(F&& f) {
        std::lock_guard lock(mutex_);
        return f();
    }

    /// What the module's policy should have sent the clone for `read` (what it read from the pad),
    /// given the verdicts, answers and freezes recorded.
    std::vector<std::vector<InputEvent>> decided(const std::vector<InputEvent>& read, const PadState& seed) {
        // Replays the module's inputs on a fresh ForwardingPolicy. Each recorded button answer is
        // handed back in the order it was given, and any question beyond them is answered false.
        // Frames past the recorded verdicts get pass.
        std::lock_guard lock(mutex_);
        struct Sink final : FrameSink {
            std::vector<std::vector<InputEvent>> frames;
            void write(std::span<const InputEvent> f) override { frames.emplace_back(f.begin(), f.end()); }
        } sink;
        std::size_t answer = 0;
        ForwardingPolicy policy(sink,
                                [&](ButtonEvent) { return answer < answers_.size() && answers_[answer++]; });
        policy.seed(seed);
        std::size_t frame = 0;
        for (const InputEvent& e : read) {
            // A frame ends here only when event() returns true. The frame counter therefore
            // matches the module's count of verdicts.
            if (!policy.event(e)) continue;
            // A freeze recorded with index n was taken before verdict n was asked. It is applied
            // just before frame n ends, as in the module.
            for (const auto& [at, associated] : associations_)
                if (at == frame) policy.setPointerAssociated(associated);
            policy.endFrame(frame < verdicts_.size() ? static_cast<FrameVerdict>(verdicts_[frame])
                                                     : FrameVerdict::pass);
            ++frame;
        }
        return sink.frames;
    }

    std::string problem;
    // Every engine output in arrival order.
    std::vector<EdgeOutput> outputs;                 // guarded by mutex_
    // Each FreezeCursor turned into an association value: false while the pointer is frozen, true
    // when it is released.
    std::vector<bool> associations;                  // every change of the pointer, guarded by mutex_
    // The decoded contacts of every frame the module delivered.
    std::vector<std::vector<Contact>> contactFrames; // guarded by mutex_

    MTDeviceCreateListFn createList{};
    MTDeviceListGetCountFn count{};
    MTDeviceListGetDeviceFn device{};
    MTDeviceListReleaseFn releaseList{};
    MTRegisterContactFrameCallbackFn registerCallback{};
    MTUnregisterContactFrameCallbackFn unregisterCallback{};
    MTDeviceStartFn startDevice{};
    MTDeviceStopFn stopDevice{};
    MTDeviceIsRunningFn running{};
    MTDeviceGetPalmCountFn palms{};
    MTWithholdStartFn withholdStart{};
    MTWithholdStopFn withholdStop{};
    MTWithholdSetPointerAssociatedFn associate{};

private:
    template <class F>
    F sym(const char* name) {
        // Resolves a symbol by name. A missing one yields a null function pointer that is only
        // found out when it is called.
        return reinterpret_cast<F>(::dlsym(lib_, name));
    }
    bool fail(std::string why) {
        problem = std::move(why);
        return false;
    }

    static std::int32_t onFrame(MTDeviceRef, const MTTouch* touches, std::int32_t n, double timestamp,
                                std::int32_t) {
        // Decoding uses only the callback's own data, so it runs before the lock is taken.
        ModuleRig& r = *rig_;
        std::vector<Contact> contacts;
        MultitouchSource::decode(touches, n, contacts);
        std::lock_guard lock(r.mutex_);
        // The frame time is kept for onVerdict and onButton, which get no time of their own.
        r.now_ = timestamp;
        ++r.framesSeen_;
        r.contactFrames.push_back(contacts);
        for (const EdgeOutput& o : r.engine_.process(contacts, EdgeContext(timestamp, true, false))) {
            r.outputs.push_back(o);
            if (const auto* f = o.as<EdgeOutput::FreezeCursor>()) {
                // Sends the module !freeze at once, then records it twice. One copy is for tests,
                // and one is tagged with the index of the next verdict so decided() can replay it
                // at the same frame.
                r.associate(!f->freeze);
                r.associations.push_back(!f->freeze);
                r.associations_.emplace_back(r.verdicts_.size(), !f->freeze);
            }
        }
        return 0;
    }
    static std::int32_t onVerdict(void* context) {
        ModuleRig& r = *static_cast<ModuleRig*>(context);
        std::lock_guard lock(r.mutex_);
        // The verdict is recorded in order, so decided() can apply verdict n to frame n.
        const auto v = static_cast<std::int32_t>(verdictOf(r.engine_, r.now_, true));
        r.verdicts_.push_back(v);
        return v;
    }
    // Maps press, release and drag to the engine's matching question. The answer is logged so
    // decided() can replay the same withheld buttons.
    static std::int32_t onButton(void* context, std::int32_t type) {
        ModuleRig& r = *static_cast<ModuleRig*>(context);
        std::lock_guard lock(r.mutex_);
        bool withheld = false;
        switch (static_cast<ButtonEvent>(type)) {
        case ButtonEvent::press:
            withheld = r.engine_.shouldSwallowMouseDown(r.now_);
            break;
        case ButtonEvent::release:
            withheld = r.engine_.shouldSwallowMouseUp();
            break;
        case ButtonEvent::drag:
            withheld = r.engine_.isDragging();
            break;
        }
        r.answers_.push_back(withheld);
        return withheld ? 1 : 0;
    }

    static inline ModuleRig* rig_ = nullptr;
    void* lib_ = nullptr;
    MTDeviceListRef list_ = nullptr;
    MTDeviceRef dev_ = nullptr;
    bool withholding_ = false;
    std::mutex mutex_;
    EdgeEngine engine_;
    double now_ = 0;
    std::size_t framesSeen_ = 0;
    std::vector<std::int32_t> verdicts_;
    std::vector<bool> answers_;
    std::vector<std::pair<std::size_t, bool>> associations_;
};

/// True once udev has set up `node` (its database entry exists): libinput refuses a node before
/// that, and on a loaded machine udev can lag the node's creation by seconds.
bool udevHasSetUp(const std::string& node) {
    // Reads the node's device number and checks for udev's record of it. For a node with rdev
    // 13:70, that is /run/udev/data/c13:70.
    struct stat st {};
    if (::stat(node.c_str(), &st) != 0) return false;
    return ::access(("/run/udev/data/c" + std::to_string(major(st.st_rdev)) + ":" +
                     std::to_string(minor(st.st_rdev)))
                        .c_str(),
                    F_OK) == 0;
}

/// libinput's debug tool on a node: what a desktop makes of the device.
struct LibinputView {
    Child tool;
    // The comma operator waits up to 30 for udev before starting the tool. The wait's result is
    // discarded, so the tool starts anyway. stdbuf makes its output arrive line by line.
    explicit LibinputView(const std::string& node)
        : tool((waitFor([&] { return udevHasSetUp(node); }, 30),
                std::vector<std::string>{"stdbuf", "-oL", "libinput", "debug-events", "--device", node})) {}
    bool ready() { return tool.waitForOutput("DEVICE_ADDED", 30); }
    // SIGINT ends the tool, and everything it printed is returned.
    std::string finish() {
        tool.stop(SIGINT);
        return tool.output;
    }
};

// Counts occurrences, not lines. The search resumes one character past each match, so "POINTER_"
// counts both POINTER_MOTION and POINTER_BUTTON events.
int lines(const std::string& text, const std::string& word) {
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

class Kernel : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = missingKernelDevices();
        // A failure in SetUp skips the test body, so no test runs without the kernel devices.
        if (!missing.empty()) FAIL() << missing;
    }
};

TEST_F(Kernel, PointingReachesTheCloneWholeAndOnTimeAndTheDesktopMovesItsPointer) {
    EvemuPad pad(padRecording);
    ASSERT_TRUE(pad.ready()) << "evemu-device made no pad";
    const PadState seed; // the pad is idle when forwarding begins
    ModuleRig rig;
    ASSERT_TRUE(rig.start(true)) << rig.problem;
    const std::string cloneNode = nodeNamed(std::string(UinputClone::suffix), true);
    ASSERT_FALSE(cloneNode.empty()) << "no clone of the pad";
    NodeReader clone(cloneNode);
    ASSERT_TRUE(clone.open());
    LibinputView desktop(cloneNode);
    ASSERT_TRUE(desktop.ready()) << desktop.tool.read();

    // The pad is the module's alone while it forwards.
    const int other = ::open(pad.node().c_str(), O_RDONLY | O_CLOEXEC);
    // EBUSY shows the module holds an exclusive grab on the pad.
    EXPECT_EQ(grabDevice(other), EBUSY);
    ::close(other);

    const auto events = pointing();
    // What the module reads from the pad, with the same filtering as the kernel. decided() needs
    // this rather than the raw events.
    const auto read = KernelFilter().pass(events);
    // On time: each frame has reached the clone before the pad sends the next.
    std::vector<std::size_t> late;
    // Called after frame i is written. It waits until the clone has delivered at least i + 1
    // frames before the pad sends the next frame.
    pad.play(events, [&](std::size_t i) {
        if (!late.empty()) return; // one late frame tells enough
        if (!waitFor([&] {
                clone.poll();
                return clone.frames.size() > i;
            }))
            late.push_back(i);
    });
    // The streamed message is built only on failure, when late holds an index.
    EXPECT_TRUE(late.empty()) << "frame " << late.front()
                              << " had not reached the clone when the next was sent";
    // 32 is the frame count of pointing(). The wait lets every verdict be recorded before
    // decided() reads them.
    waitFor([&] { return rig.verdictsGiven() >= 32; });
    clone.poll();
    const auto decided = rig.decided(read, seed);
    const std::string seen = desktop.finish();
    rig.stop();

    // Whole: every frame the pad sent arrives as one frame with the same values.
    ASSERT_EQ(decided.size(), 32u);
    EXPECT_EQ(statesOf(clone.frames).size(), statesOf(decided).size());
    const auto got = statesOf(clone.frames), want = statesOf(decided);
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        EXPECT_TRUE(got[i] == want[i])
            << "frame " << i << ": clone " << describe(got[i]) << "\n  policy " << describe(want[i]);
    EXPECT_EQ(got.size(), 32u) << "each frame changes the finger";
    EXPECT_GE(lines(seen, "POINTER_MOTION"), 5) << seen;
    // Two POINTER_BUTTON lines are the click's press and release.
    EXPECT_EQ(lines(seen, "POINTER_BUTTON"), 2) << seen;
}

TEST_F(Kernel, ARightEdgeSlidesFingerNeverReachesTheCloneNorMovesTheDesktopsPointer) {
    EvemuPad pad(padRecording);
    ASSERT_TRUE(pad.ready()) << "evemu-device made no pad";
    ModuleRig rig;
    ASSERT_TRUE(rig.start(true)) << rig.problem;
    const std::string cloneNode = nodeNamed(std::string(UinputClone::suffix), true);
    ASSERT_FALSE(cloneNode.empty()) << "no clone of the pad";
    NodeReader clone(cloneNode);
    LibinputView desktop(cloneNode);
    ASSERT_TRUE(desktop.ready()) << desktop.tool.read();

    // The slide is played whole. Its frame count, taken after filtering, is the number of verdicts
    // the module must give.
    const auto slide = load(padRecording).events;
    const auto read = KernelFilter().pass(slide);
    const auto frames =
        static_cast<std::size_t>(std::count_if(read.begin(), read.end(), [](const InputEvent& e) {
            return e.type == EV_SYN && e.code == SYN_REPORT;
        }));
    pad.play(slide);
    ASSERT_TRUE(waitFor([&] { return rig.verdictsGiven() >= frames; }))
        << rig.verdictsGiven() << " of " << frames;
    clone.poll();
    const auto decided = rig.decided(read, PadState());
    rig.locked([&] {
        ASSERT_FALSE(rig.outputs.empty());
        EXPECT_EQ(rig.outputs.front(), EdgeOutput::slideBegan(SlideEdge::right));
        // Freezing then releasing once means the pointer stayed frozen only while the slide
        // lasted.
        EXPECT_EQ(rig.associations, (std::vector<bool>{false, true})) << "frozen during the slide only";
    });
    const std::string seen = desktop.finish();
    rig.stop();

    // Every frame was withheld, so the policy sent the clone nothing.
    EXPECT_TRUE(decided.empty()) << decided.size() << " frames decided for the clone";
    for (const auto& frame : clone.frames)
        for (const InputEvent& e : frame)
            EXPECT_FALSE(e.type == EV_ABS && e.code == ABS_MT_TRACKING_ID && e.value >= 0)
                << "a finger reached the clone";
    EXPECT_EQ(lines(seen, "POINTER_"), 0) << seen;
    EXPECT_EQ(lines(seen, "GESTURE_"), 0) << seen;
}

TEST_F(Kernel, ACrashLeavesNoFingerDownOnTheCloneAndLetsThePadGo) {
    EvemuPad pad(padRecording);
    ASSERT_TRUE(pad.ready()) << "evemu-device made no pad";
    // toParent carries the clone's node name up, toChild carries the go-ahead for the crash, and
    // keepAlive's EOF tells the helper to exit.
    int toParent[2], toChild[2], keepAlive[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(keepAlive), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ModuleRig rig;
        if (!rig.start(true)) ::_exit(2);
        const std::string node = nodeNamed(std::string(UinputClone::suffix), true);
        // A finger resting in the middle: forwarded, so the clone holds it down.
        auto events = pointing();
        // Keeps frames at or before 1.05 s. These are the five at 1.0, 1.012, 1.024, 1.036 and
        // 1.048, so the finger lands and moves but never lifts.
        events.resize(static_cast<std::size_t>(
            std::find_if(events.begin(), events.end(), [](const InputEvent& e) { return e.time > 1.05; }) -
            events.begin()));
        pad.play(events);
        // Five verdicts mean the module has handled all five frames.
        if (!waitFor([&] { return rig.verdictsGiven() >= 5; })) ::_exit(3);
        // A helper holding only the clone's uinput file keeps the clone alive past the crash, so the
        // test can read what the crash wrote; it goes when the test closes the pipe.
        if (::fork() == 0) {
            // Keeps only keepAlive's read end and the uinput files, besides fds 0–2. The helper
            // must not hold toParent's write end, or a dead child could not end the parent's read.
            for (int fd = 3; fd < 1024; ++fd) {
                char link[64] = {};
                const std::string path = "/proc/self/fd/" + std::to_string(fd);
                if (fd != keepAlive[0] && (::readlink(path.c_str(), link, sizeof link - 1) < 0 ||
                                           std::string(link) != "/dev/uinput"))
                    ::close(fd);
            }
            char end;
            // Blocks until every write end of keepAlive is closed, then exits.
            [[maybe_unused]] auto r = ::read(keepAlive[0], &end, 1);
            ::_exit(0);
        }
        const std::string said = node + "\n";
        [[maybe_unused]] auto n = ::write(toParent[1], said.data(), said.size());
        char go;
        // Waits for the parent to snapshot the clone, then aborts so the module gets no orderly
        // stop.
        [[maybe_unused]] auto m = ::read(toChild[0], &go, 1);
        ::abort();
    }
    ::close(keepAlive[0]);
    ::close(toParent[1]); // a child that ends without a word ends the wait for it
    ::close(toChild[0]);
    std::string node;
    char c;
    // Reads up to the newline. EOF from a child that died first leaves node empty.
    while (::read(toParent[0], &c, 1) == 1 && c != '\n')
        node += c;
    ASSERT_FALSE(node.empty()) << "the child made no clone";
    const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    libevdev* copy = nullptr;
    ASSERT_EQ(libevdev_new_from_fd(fd, &copy), 0);
    // The libevdev snapshot is taken while the child lives. It holds the state the crash must
    // later undo.
    EXPECT_TRUE(padState(copy).touching()) << "the finger is down on the clone before the crash";
    ASSERT_EQ(::write(toChild[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child died of its own abort, not of a test failure or exit.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    input_event ev{};
    // Applies everything the clone queued after the snapshot. The non-blocking read stops once
    // nothing is left.
    while (libevdev_next_event(copy, LIBEVDEV_READ_FLAG_NORMAL, &ev) == LIBEVDEV_READ_STATUS_SUCCESS) {
    }
    // State is read from the clone the helper keeps alive after its creator died.
    EXPECT_FALSE(padState(copy).touching()) << "a finger is left down on the clone";
    EXPECT_EQ(libevdev_get_event_value(copy, EV_KEY, BTN_TOUCH), 0);
    ::close(keepAlive[1]);
    libevdev_free(copy);
    ::close(fd);
    // The grab ended with the process that held it.
    const int again = ::open(pad.node().c_str(), O_RDONLY | O_CLOEXEC);
    // Succeeds only if no other process still holds the pad.
    EXPECT_EQ(grabDevice(again), 0);
    releaseDevice(again);
    ::close(again);
}

TEST_F(Kernel, APadUnpluggedMidSlideEndsTheSlideAndReleasesThePointer) {
    // The pad is held through a pointer so the test can destroy it mid-slide.
    auto pad = std::make_unique<EvemuPad>(padRecording);
    ASSERT_TRUE(pad->ready()) << "evemu-device made no pad";
    ModuleRig rig;
    ASSERT_TRUE(rig.start(true)) << rig.problem;
    auto slide = load(padRecording).events;
    // Half the slide: the finger is still on the edge.
    slide.resize(slide.size() / 2);
    // Trims back to the last SYN, so the pad stops on a whole frame with the finger still down.
    while (!slide.empty() && slide.back().type != EV_SYN)
        slide.pop_back();
    pad->play(slide);
    // A last association of false means the slide froze the pointer.
    ASSERT_TRUE(waitFor([&] {
        return rig.locked([&] { return !rig.associations.empty() && !rig.associations.back(); });
    })) << "the slide froze the pointer";
    pad->destroy();
    // The module's own reader stops when the device disappears.
    EXPECT_TRUE(waitFor([&] { return !rig.isRunning(); })) << "the reader noticed the pad go";
    rig.locked([&] {
        ASSERT_FALSE(rig.contactFrames.empty());
        EXPECT_TRUE(std::none_of(rig.contactFrames.back().begin(), rig.contactFrames.back().end(),
                                 [](const Contact& c) { return c.state == MTTouchStateTouching; }))
            << "the last frame lifts the finger";
        EXPECT_TRUE(std::any_of(rig.outputs.begin(), rig.outputs.end(), [](const EdgeOutput& o) {
            return o == EdgeOutput::slideEnded(SlideEdge::right);
        })) << "the slide ended";
        // One freeze and one release: unplugging gave the pointer back.
        EXPECT_EQ(rig.associations, (std::vector<bool>{false, true})) << "the pointer is released";
    });
    EXPECT_TRUE(waitFor([] { return nodeNamed(std::string(UinputClone::suffix), true).empty(); }))
        << "the clone went with the pad";
}

TEST_F(Kernel, ATouchLandingWhileAKeyboardTypesIsLeftOut) {
    struct Case {
        const char* name;
        bool typing;
    };
    // Each case builds its own keyboard, pad and rig. The rig runs without withholding, so only
    // the contact states it reports are checked.
    for (const Case c : {Case{"typing", true}, Case{"not typing", false}}) {
        SCOPED_TRACE(c.name);
        UinputKeyboard keyboard;
        ASSERT_TRUE(keyboard.ready());
        EvemuPad pad(padRecording);
        ASSERT_TRUE(pad.ready());
        ModuleRig rig;
        ASSERT_TRUE(rig.start(false)) << rig.problem;
        // A key every 50 ms from before the touch lands until it lifts, as a hand types.
        std::atomic<bool> typing{c.typing};
        // In the not-typing case typing starts false, so the loop never presses a key.
        std::thread typist([&] {
            const unsigned keys[] = {KEY_H, KEY_E, KEY_L, KEY_L, KEY_O, KEY_SPACE};
            for (std::size_t i = 0; typing.load(); ++i) {
                keyboard.key(keys[i % std::size(keys)], true);
                keyboard.key(keys[i % std::size(keys)], false);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        // 300 ms of typing, about six keys, comes before the first touch lands.
        if (c.typing) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pad.play(pointing());
        typing = false;
        typist.join();
        // 32 is the frame count of pointing().
        ASSERT_TRUE(waitFor([&] { return rig.framesSeen() >= 32; })) << rig.framesSeen();
        rig.locked([&] {
            int touching = 0, resting = 0;
            for (const auto& frame : rig.contactFrames)
                for (const Contact& contact : frame) {
                    touching += contact.state == MTTouchStateTouching;
                    resting += contact.state == MTTouchStateResting;
                }
            // While typing, the touch is reported as resting and never as touching, and the palm
            // counter goes up.
            if (c.typing) {
                EXPECT_EQ(touching, 0) << "the touch is left out";
                EXPECT_GT(resting, 0);
            } else {
                EXPECT_GT(touching, 0) << "the touch is a finger";
            }
        });
        EXPECT_EQ(rig.palmCount() > 0, c.typing);
        rig.stop();
    }
}

TEST_F(Kernel, ShiftAndAltHeldOnAKeyboardAreReadForFineSteps) {
    UinputKeyboard keyboard;
    ASSERT_TRUE(keyboard.ready());
    double now = 100;
    // Scans /dev/input for keyboards, with a clock fixed at 100.
    KeyboardModifiers modifiers(
        &KeyboardModifiers::scanDevInput, [] { return std::optional<unsigned>(); }, [&] { return now; });
    EXPECT_EQ(modifiers.flags(), 0u);
    EXPECT_GE(modifiers.keyboardCount(), 1u);
    keyboard.key(KEY_LEFTSHIFT, true);
    keyboard.key(KEY_RIGHTALT, true);
    // Left shift maps to the shift flag and right alt to option. Releasing each clears only its
    // own flag.
    EXPECT_TRUE(waitFor([&] { return modifiers.flags() == (EventFlags::shift | EventFlags::option); }))
        << modifiers.flags();
    keyboard.key(KEY_RIGHTALT, false);
    EXPECT_TRUE(waitFor([&] { return modifiers.flags() == EventFlags::shift; })) << modifiers.flags();
    keyboard.key(KEY_LEFTSHIFT, false);
    EXPECT_TRUE(waitFor([&] { return modifiers.flags() == 0; })) << modifiers.flags();
}

/// Context switches of every thread of this process but the calling one.
long otherThreadsSwitches() {
    // Sums every line holding "ctxt_switches:", voluntary and nonvoluntary alike, for each thread
    // except the caller. Any thread in the process counts, not just the reader's.
    long total = 0;
    DIR* dir = ::opendir("/proc/self/task");
    const std::string self = std::to_string(::gettid());
    while (dirent* e = ::readdir(dir)) {
        // Skips the "." and ".." entries and the calling thread's own entry.
        if (e->d_name[0] == '.' || self == e->d_name) continue;
        std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.find("ctxt_switches:") != std::string::npos)
                total += std::stol(line.substr(line.find(':') + 1));
    }
    ::closedir(dir);
    return total;
}

TEST_F(Kernel, TheKeyboardReaderSleepsUntilAKeyIsTyped) {
    UinputKeyboard keyboard;
    ASSERT_TRUE(keyboard.ready());
    KeyboardActivity activity;
    KeyboardReader reader(activity);
    const auto nodes = builtInKeyboardNodes();
    // The reader is given only the virtual keyboard, and the probe must also count it as built in.
    ASSERT_NE(std::find(nodes.begin(), nodes.end(), keyboard.node()), nodes.end()) << "a built-in keyboard";
    ASSERT_EQ(reader.start({keyboard.node()}), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the thread settles into its wait
    // The baseline is taken after the settle, so the thread's start-up switches are not counted.
    const long before = otherThreadsSwitches();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // At most one switch in 2 s means the reader thread was blocked, not polling.
    EXPECT_LE(otherThreadsSwitches() - before, 1) << "the reader woke while no key was typed";
    keyboard.key(KEY_A, true);
    keyboard.key(KEY_A, false);
    // Any new switch after a key press shows the reader woke for the key.
    EXPECT_TRUE(waitFor([&] { return otherThreadsSwitches() > before; })) << "a key wakes it";
    reader.stop();
}

TEST_F(Kernel, TheProbeFindsThePadAndCountsItsFrames) {
    EvemuPad pad(padRecording);
    ASSERT_TRUE(pad.ready());
    // The probe runs with Qt's offscreen platform, so it needs no display.
    Child probe({SORRELWICK_APP, "--probe"}, {"QT_QPA_PLATFORM=offscreen"});
    // The microphone line is the cue that the probe is listening before the slide is played.
    ASSERT_TRUE(probe.waitForOutput("Microphone:", 60)) << probe.read();
    const auto slide = load(padRecording).events;
    pad.play(slide);
    ASSERT_TRUE(probe.waitForOutput("Palm contacts", 60)) << probe.read();
    const int status = probe.stop(0);
    const std::string out = probe.output;
    EXPECT_NE(out.find("Trackpad: found"), std::string::npos) << out;
    EXPECT_NE(out.find("builtIn=true"), std::string::npos) << out;
    // The count comes from the raw recording's SYN_REPORTs, not from the filtered events.
    const auto frames = static_cast<int>(std::count_if(slide.begin(), slide.end(), [](const InputEvent& e) {
        return e.type == EV_SYN && e.code == SYN_REPORT;
    }));
    // The trailing space stops a count of 12 from matching a report of 120.
    EXPECT_NE(out.find("Frames received in 1.5s: " + std::to_string(frames) + " "), std::string::npos)
        << frames << " frames played\n"
        << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
}

} // namespace
