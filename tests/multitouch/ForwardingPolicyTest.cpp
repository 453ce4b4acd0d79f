// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/ForwardingPolicy.h"
#include "engine/MultitouchSource.h"
#include "engine/VrekController.h"
#include "multitouch/EvemuRecording.h"
#include "multitouch/KeyboardActivity.h"
#include "multitouch/TouchpadFacts.h"
#include "recogniser/EdgeEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <linux/input-event-codes.h>
#include <ostream>
#include <string>
#include <vector>

using namespace sorrelwick;
using namespace sorrelwick::multitouch;

namespace sorrelwick::multitouch {
bool operator==(const InputEvent& a, const InputEvent& b) {
    return a.type == b.type && a.code == b.code && a.value == b.value;
}
void PrintTo(const InputEvent& e, std::ostream* os) {
    *os << e.type << ":" << e.code << "=" << e.value;
}
} // namespace sorrelwick::multitouch

namespace {

using Frame = std::vector<InputEvent>;

struct RecordingSink final : FrameSink {
    std::vector<Frame> frames;
    void write(std::span<const InputEvent> frame) override {
        frames.emplace_back(frame.begin(), frame.end());
    }
};

bool isReport(const InputEvent& e) {
    return e.type == EV_SYN && e.code == SYN_REPORT;
}

std::vector<Frame> framesOf(const std::vector<InputEvent>& events) {
    std::vector<Frame> frames(1);
    for (const InputEvent& e : events) {
        if (e.type == EV_SYN && e.code != SYN_REPORT) continue;
        frames.back().push_back(e);
        if (isReport(e)) frames.emplace_back();
    }
    frames.pop_back();
    return frames;
}

/// Builds protocol-B event streams on a 1000 × 1000 pad, positions given as the recogniser sees
/// them (y = 1 at the top).
class Script {
public:
    static PadLayout layout() {
        PadLayout l;
        l.x = {0, 1000};
        l.y = {0, 1000};
        l.slots = 5;
        return l;
    }
    static TouchpadFacts facts() {
        TouchpadFacts f;
        f.slots = 5;
        return f;
    }

    Script& at(double dt) {
        time_ += dt;
        return *this;
    }
    Script& down(int slot, double x, double y) {
        select(slot);
        add(EV_ABS, ABS_MT_TRACKING_ID, nextID_++);
        ++active_;
        return to(slot, x, y);
    }
    Script& to(int slot, double x, double y) {
        select(slot);
        add(EV_ABS, ABS_MT_POSITION_X, static_cast<int>(x * 1000));
        add(EV_ABS, ABS_MT_POSITION_Y, static_cast<int>((1 - y) * 1000));
        if (slot == 0) {
            add(EV_ABS, ABS_X, static_cast<int>(x * 1000));
            add(EV_ABS, ABS_Y, static_cast<int>((1 - y) * 1000));
        }
        return *this;
    }
    Script& up(int slot) {
        select(slot);
        add(EV_ABS, ABS_MT_TRACKING_ID, -1);
        --active_;
        return *this;
    }
    Script& button(bool pressed) {
        add(EV_KEY, BTN_LEFT, pressed ? 1 : 0);
        return *this;
    }
    Script& syn() {
        if (active_ != shown_) {
            if ((active_ > 0) != (shown_ > 0)) add(EV_KEY, BTN_TOUCH, active_ > 0);
            static const std::uint16_t tools[] = {BTN_TOOL_FINGER, BTN_TOOL_DOUBLETAP, BTN_TOOL_TRIPLETAP};
            if (shown_ > 0) add(EV_KEY, tools[shown_ - 1], 0);
            if (active_ > 0) add(EV_KEY, tools[active_ - 1], 1);
            shown_ = active_;
        }
        add(EV_MSC, MSC_TIMESTAMP, static_cast<int>(time_ * 1e6));
        add(EV_SYN, SYN_REPORT, 0);
        return *this;
    }
    /// Frames every 8 ms for `seconds` with finger `slot` where it is.
    Script& rest(int slot, double x, double y, double seconds) {
        for (double t = 0.008; t <= seconds + 1e-9; t += 0.008)
            at(0.008).to(slot, x, y).syn();
        return *this;
    }
    double now() const { return time_; }
    /// One finger in slot 0 landing at (x0, y0) and moving in `steps` frames to (x1, y1), then lifting.
    Script& stroke(double x0, double y0, double x1, double y1, int steps, double dt = 0.008) {
        at(dt).down(0, x0, y0).syn();
        for (int i = 1; i <= steps; ++i)
            at(dt).to(0, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps).syn();
        return at(dt).up(0).syn();
    }
    /// A tap: lands, stays 0.05 s, lifts 0.03 s later; `click` presses and releases the button on it.
    Script& tap(double gap, double x, double y, bool click = false) {
        at(gap).down(0, x, y).syn();
        if (click) at(0.01).button(true).syn().at(0.01).button(false).syn();
        at(0.05).to(0, x, y).syn();
        return at(0.03).up(0).syn();
    }

    const std::vector<InputEvent>& events() const { return events_; }

private:
    void select(int slot) {
        if (slot != slot_) add(EV_ABS, ABS_MT_SLOT, slot);
        slot_ = slot;
    }
    void add(std::uint16_t type, std::uint16_t code, int value) {
        events_.push_back({time_, type, code, value});
    }

    std::vector<InputEvent> events_;
    double time_ = 1.0;
    int slot_ = 0;
    int nextID_ = 100;
    int active_ = 0;
    int shown_ = 0;
};

/// The module's reading loop with the recogniser in place of the app: every event goes to the
/// policy, each frame to the recogniser, then the policy hears the verdict. The freeze the
/// recogniser asks for reaches the pointer after the frame, as the main queue would do it.
class Rig {
public:
    explicit Rig(const PadLayout& layout = Script::layout())
        : assembler_(layout), policy_(sink, [this](ButtonEvent e) { return answer(e); }) {
        assembler_.setTyping(&typing);
    }

    RecordingSink sink;
    EdgeEngine engine;
    bool freezeSetting = true;
    std::vector<EdgeOutput> outputs;
    std::vector<std::pair<ButtonEvent, bool>> asked;
    std::vector<bool> associations; // every change the pointer saw
    /// For each frame read, the number of frames the sink had received when it was decided.
    std::vector<std::size_t> writtenAfterFrame;
    /// For each frame read, its time and whether the clone showed what the pad did once it was decided.
    std::vector<std::pair<double, bool>> inStep;
    /// For each frame read, whether the pad showed a finger.
    std::vector<bool> padTouching;
    KeyboardActivity typing;

    ForwardingPolicy& policy() { return policy_; }

    void play(const std::vector<InputEvent>& events, const std::vector<InputEvent>& keys = {}) {
        std::size_t k = 0;
        for (const InputEvent& e : events) {
            while (k < keys.size() && keys[k].time <= e.time)
                typing.feed(keys[k++]);
            feed(e);
        }
    }

    void feed(const InputEvent& e) {
        // The reader's wait for the pad runs out when the policy has work due.
        if (const auto due = policy_.deadline(); clock && due && *due <= e.time && !policy_.frameWaiting())
            tick(*due);
        const bool complete = policy_.event(e);
        std::vector<EdgeOutput> frameOutputs;
        if (assembler_.feed(e)) {
            const auto frame = assembler_.frame();
            MultitouchSource::decode(frame.data(), static_cast<std::int32_t>(frame.size()), contacts_);
            now_ = e.time;
            frameOutputs = engine.process(contacts_, EdgeContext(now_, true, false));
        }
        if (!complete) return;
        policy_.endFrame(verdictOf(engine, now_, freezeSetting));
        writtenAfterFrame.push_back(sink.frames.size());
        inStep.emplace_back(e.time, policy_.clone() == policy_.device());
        padTouching.push_back(policy_.device().touching());
        for (const EdgeOutput& o : frameOutputs) {
            outputs.push_back(o);
            if (const auto* f = o.as<EdgeOutput::FreezeCursor>()) freeze(f->freeze);
        }
    }

    /// The reader's wait for the pad ran out at `time`.
    void tick(double time) {
        policy_.tick(time);
        inStep.emplace_back(time, policy_.clone() == policy_.device());
        padTouching.push_back(policy_.device().touching());
    }
    /// Whether `feed` runs the policy's clock as the reader does between the pad's events.
    bool clock = false;

    void freeze(bool frozen) {
        if (frozen && !freezeSetting) return;
        policy_.setPointerAssociated(!frozen);
        associations.push_back(!frozen);
    }

    std::vector<InputEvent> written() const {
        std::vector<InputEvent> all;
        for (const Frame& f : sink.frames)
            all.insert(all.end(), f.begin(), f.end());
        return all;
    }

private:
    bool answer(ButtonEvent e) {
        bool withheld = false;
        switch (e) {
        case ButtonEvent::press:
            withheld = engine.shouldSwallowMouseDown(now_);
            break;
        case ButtonEvent::release:
            withheld = engine.shouldSwallowMouseUp();
            break;
        case ButtonEvent::drag:
            withheld = engine.isDragging();
            break;
        }
        asked.emplace_back(e, withheld);
        return withheld;
    }

    FrameAssembler assembler_;
    ForwardingPolicy policy_;
    std::vector<Contact> contacts_;
    double now_ = 0;
};

bool mentions(const std::vector<InputEvent>& events, std::uint16_t type, std::uint16_t code) {
    return std::any_of(events.begin(), events.end(),
                       [&](const InputEvent& e) { return e.type == type && e.code == code; });
}

EvemuRecording load(const std::string& name) {
    auto result = EvemuRecording::load(std::string(MT_TEST_DATA) + "/" + name);
    if (auto* error = std::get_if<std::string>(&result)) ADD_FAILURE() << *error;
    return std::get<EvemuRecording>(std::move(result));
}

TEST(ForwardingPolicy, RightEdgeSlideForwardsNothingOfItsFingerAndFreezesThePointer) {
    const EvemuRecording recorded = load("right-edge-slide.txt");
    struct Case {
        const char* name;
        PadLayout layout;
        std::vector<InputEvent> events;
    };
    const Case cases[] = {
        {"recorded", padLayout(recorded.facts), recorded.events},
        {"scripted", Script::layout(), Script().stroke(0.97, 0.3, 0.97, 0.6, 20).events()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.layout);
        rig.play(c.events);
        ASSERT_FALSE(rig.outputs.empty());
        EXPECT_EQ(rig.outputs.front(), EdgeOutput::slideBegan(SlideEdge::right));
        EXPECT_TRUE(rig.sink.frames.empty()) << rig.sink.frames.size() << " frames reached the clone";
        EXPECT_EQ(rig.associations, (std::vector<bool>{false, true}));
        EXPECT_FALSE(rig.policy().clone().touching());
    }
}

TEST(ForwardingPolicy, SlideWithFreezeOffLetsThePointerFollowTheFinger) {
    const auto events = Script().stroke(0.97, 0.3, 0.97, 0.6, 20).events();
    Rig rig;
    rig.freezeSetting = false;
    rig.play(events);
    EXPECT_TRUE(rig.associations.empty() || rig.associations == std::vector<bool>{true});
    // Held while a candidate, then everything in order once the slide shows it is not a tap.
    EXPECT_EQ(rig.written(), events);
    EXPECT_FALSE(rig.policy().clone().touching());
}

TEST(ForwardingPolicy, TopRightDoubleTapForwardsNothingAndItsPhysicalClickIsWithheld) {
    struct Case {
        const char* name;
        bool clickFirst, clickSecond;
    };
    for (const Case& c : {Case{"taps", false, false}, Case{"second tap clicks", false, true},
                          Case{"both tap click", true, true}}) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.play(Script().tap(0.5, 0.97, 0.95, c.clickFirst).tap(0.15, 0.97, 0.95, c.clickSecond).events());
        EXPECT_EQ(rig.outputs, (std::vector<EdgeOutput>{EdgeOutput::cornerDoubleTap(Corner::topRight)}));
        EXPECT_TRUE(rig.sink.frames.empty()) << rig.sink.frames.size() << " frames reached the clone";
        for (const auto& [event, withheld] : rig.asked)
            EXPECT_TRUE(withheld) << static_cast<int>(event);
        EXPECT_EQ(rig.asked.size(), (c.clickFirst ? 2u : 0u) + (c.clickSecond ? 2u : 0u));
    }
}

TEST(ForwardingPolicy, FingerLandingInABandAndWanderingToTheMiddleIsForwardedInFullInOrder) {
    // Right band at mid height, moving left 0.01 of the width every 8 ms: a candidate until it has
    // wandered 0.06 (x counts 1.6 times), the fourth move.
    const auto events = Script().stroke(0.97, 0.5, 0.57, 0.5, 40).events();
    Rig rig;
    rig.play(events);
    EXPECT_TRUE(rig.outputs.empty());
    EXPECT_EQ(rig.written(), events);
    const auto frames = framesOf(events);
    ASSERT_EQ(rig.writtenAfterFrame.size(), frames.size());
    std::size_t delayed = 0;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (rig.writtenAfterFrame[i] < i + 1) ++delayed;
    EXPECT_EQ(delayed, 4u) << "frames held back before the touch showed itself as pointing";
    RecordProperty("heldFrames", static_cast<int>(delayed));
    RecordProperty("addedDelayMs", static_cast<int>(delayed * 8));
    // Once flushed, every later frame goes out as it is read.
    for (std::size_t i = delayed; i < frames.size(); ++i)
        EXPECT_EQ(rig.sink.frames[i], frames[i]) << "frame " << i;
}

TEST(ForwardingPolicy, ScrollingAndPointingInTheMiddleAreForwardedUntouchedAtOnce) {
    Script scroll;
    scroll.at(0.01).down(0, 0.45, 0.4).down(1, 0.55, 0.4).syn();
    for (int i = 1; i <= 15; ++i)
        scroll.at(0.008).to(0, 0.45, 0.4 + 0.02 * i).to(1, 0.55, 0.4 + 0.02 * i).syn();
    scroll.at(0.008).up(0).up(1).syn();
    struct Case {
        const char* name;
        std::vector<InputEvent> events;
    };
    const Case cases[] = {
        {"two-finger scroll", scroll.events()},
        {"pointing", Script().stroke(0.5, 0.5, 0.3, 0.7, 25).events()},
        {"pointing that crosses a band", Script().stroke(0.5, 0.5, 0.99, 0.5, 25).events()},
        {"recorded two fingers", load("two-fingers.txt").events},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.play(c.events);
        const auto frames = framesOf(c.events);
        ASSERT_EQ(rig.sink.frames.size(), frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(rig.sink.frames[i], frames[i]) << "frame " << i;
            EXPECT_EQ(rig.writtenAfterFrame[i], i + 1) << "frame " << i << " was not forwarded at once";
        }
    }
}

TEST(ForwardingPolicy, MasterSwitchOffForwardsEverything) {
    const auto events = Script()
                            .stroke(0.97, 0.3, 0.97, 0.6, 20)
                            .tap(0.5, 0.97, 0.95, true)
                            .tap(0.15, 0.97, 0.95, true)
                            .stroke(0.5, 0.03, 0.8, 0.03, 20)
                            .events();
    Rig rig;
    rig.engine.config().enabled = false;
    rig.play(events);
    EXPECT_TRUE(rig.outputs.empty());
    EXPECT_EQ(rig.written(), events);
    for (const auto& [event, withheld] : rig.asked)
        EXPECT_FALSE(withheld);
}

TEST(ForwardingPolicy, StopSendsLiftFramesForActiveContacts) {
    Rig rig;
    Script s;
    s.at(0.01).down(0, 0.4, 0.5).down(1, 0.6, 0.5).button(true).syn().at(0.008).to(0, 0.41, 0.5).syn();
    rig.play(s.events());
    ASSERT_TRUE(rig.policy().clone().touching());
    rig.sink.frames.clear();
    rig.policy().liftAll(2.0);
    ASSERT_EQ(rig.sink.frames.size(), 1u);
    const Frame& lift = rig.sink.frames[0];
    const Frame expected = {{0, EV_ABS, ABS_MT_SLOT, 0},        {0, EV_ABS, ABS_MT_TRACKING_ID, -1},
                            {0, EV_ABS, ABS_MT_SLOT, 1},        {0, EV_ABS, ABS_MT_TRACKING_ID, -1},
                            {0, EV_KEY, BTN_LEFT, 0},           {0, EV_KEY, BTN_TOUCH, 0},
                            {0, EV_KEY, BTN_TOOL_DOUBLETAP, 0}, {0, EV_SYN, SYN_REPORT, 0}};
    EXPECT_EQ(lift, expected);
    EXPECT_FALSE(rig.policy().clone().touching());

    // A held candidate never reached the clone: nothing to lift.
    Rig held;
    held.play(Script().at(0.01).down(0, 0.97, 0.95).syn().events());
    ASSERT_EQ(held.policy().heldFrames(), 1u);
    held.policy().liftAll(2.0);
    EXPECT_TRUE(held.sink.frames.empty());
    EXPECT_EQ(held.policy().heldFrames(), 0u);
}

/// A finger that landed in the right band and slides up it: a slide the recogniser holds back.
Script slideUpTheRightEdge() {
    Script s;
    s.at(0.01).down(0, 0.97, 0.3).syn();
    for (int i = 1; i <= 10; ++i)
        s.at(0.008).to(0, 0.97, 0.3 + 0.02 * i).syn();
    return s;
}

TEST(ForwardingPolicy, ReleasingThePointerMidSlideBringsTheFingerBackWhole) {
    // The setting turned off, the machine going to sleep or the master switch: the pointer is
    // associated again while the finger is still on the slide.
    Script s = slideUpTheRightEdge();
    Rig rig;
    rig.play(s.events());
    ASSERT_TRUE(rig.sink.frames.empty());
    rig.freeze(false);
    const std::size_t before = s.events().size();
    s.at(1.2).to(0, 0.97, 0.55).syn().at(0.008).up(0).syn();
    rig.play({s.events().begin() + static_cast<std::ptrdiff_t>(before), s.events().end()});
    ASSERT_EQ(rig.sink.frames.size(), 2u);
    const Frame& resync = rig.sink.frames[0];
    EXPECT_TRUE(std::find(resync.begin(), resync.end(), InputEvent{0, EV_ABS, ABS_MT_TRACKING_ID, 100}) !=
                resync.end());
    EXPECT_TRUE(mentions(resync, EV_KEY, BTN_TOUCH));
    EXPECT_EQ(rig.policy().clone(), rig.policy().device());
    EXPECT_FALSE(rig.policy().clone().touching());
}

TEST(ForwardingPolicy, MasterSwitchTurnedOffMidSlideBringsTheFingerBackWhole) {
    Script s = slideUpTheRightEdge();
    Rig rig;
    rig.play(s.events());
    ASSERT_TRUE(rig.sink.frames.empty());
    rig.engine.config().enabled = false;
    const std::size_t before = s.events().size();
    s.at(0.008).to(0, 0.97, 0.55).syn().at(0.008).to(0, 0.9, 0.55).syn().at(0.008).up(0).syn();
    rig.play({s.events().begin() + static_cast<std::ptrdiff_t>(before), s.events().end()});
    // The closing frame already goes out, before the main queue has given the pointer back.
    ASSERT_EQ(rig.sink.frames.size(), 3u);
    EXPECT_TRUE(mentions(rig.sink.frames[0], EV_ABS, ABS_MT_TRACKING_ID));
    EXPECT_EQ(rig.associations, (std::vector<bool>{false, true}));
    EXPECT_EQ(rig.policy().clone(), rig.policy().device());
    EXPECT_FALSE(rig.policy().clone().touching());
}

TEST(ForwardingPolicy, PhysicalClickOnTheBottomBandPassesWithItsTouch) {
    Script s;
    s.at(0.01).down(0, 0.3, 0.05).syn().at(0.03).button(true).syn();
    s.at(0.3).to(0, 0.3, 0.05).syn().at(0.01).button(false).syn().at(0.01).up(0).syn();
    Rig rig;
    rig.play(s.events());
    EXPECT_EQ(rig.written(), s.events());
    ASSERT_EQ(rig.asked.size(), 3u);
    EXPECT_EQ(rig.asked[0], std::make_pair(ButtonEvent::press, false));
    EXPECT_EQ(rig.asked[1], std::make_pair(ButtonEvent::drag, false));
    EXPECT_EQ(rig.asked[2], std::make_pair(ButtonEvent::release, false));
    // The press went out with the frame that carried it, not later.
    EXPECT_EQ(rig.writtenAfterFrame[1], 2u);
}

TEST(ForwardingPolicy, ClickSoonAfterACountedTapIsWithheldAndItsReleaseToo) {
    Script s;
    s.tap(0.5, 0.97, 0.95);
    s.at(0.05)
        .down(0, 0.5, 0.5)
        .syn()
        .at(0.01)
        .button(true)
        .syn()
        .at(0.05)
        .button(false)
        .syn()
        .at(0.01)
        .up(0)
        .syn();
    Rig rig;
    rig.play(s.events());
    const auto out = rig.written();
    EXPECT_FALSE(mentions(out, EV_KEY, BTN_LEFT));
    EXPECT_TRUE(mentions(out, EV_ABS, ABS_MT_TRACKING_ID));
    EXPECT_FALSE(rig.policy().clone().touching());
    EXPECT_FALSE(rig.policy().clone().key(BTN_LEFT));
}

TEST(ForwardingPolicy, ShortTouchInABandThatIsNoCountedTapStillReachesTheDesktop) {
    // A tap on the right band away from the corners counts for nothing: tap-to-click keeps working
    // there. A long rest in the same place is not replayed (at once it would read as a tap).
    struct Case {
        const char* name;
        double rest;
        bool forwarded;
    };
    // A long rest goes out too, but its lift waits until the clone has held it for the desktop's
    // tap time.
    for (const Case& c : {Case{"quick tap", 0.05, true}, Case{"long rest", 0.6, false}}) {
        SCOPED_TRACE(c.name);
        Script s;
        s.at(0.01).down(0, 0.98, 0.5).syn().at(c.rest).to(0, 0.98, 0.5).syn().at(0.02).up(0).syn();
        Rig rig;
        rig.play(s.events());
        EXPECT_TRUE(rig.outputs.empty());
        if (c.forwarded) {
            EXPECT_EQ(rig.written(), s.events());
        } else {
            const auto frames = framesOf(s.events());
            ASSERT_EQ(rig.sink.frames.size(), 2u);
            EXPECT_EQ(rig.sink.frames[0], frames[0]);
            EXPECT_EQ(rig.sink.frames[1], frames[1]);
            EXPECT_TRUE(rig.policy().clone().touching());
            rig.tick(s.now() + ForwardingPolicy::cloneTapTime);
        }
        EXPECT_FALSE(rig.policy().clone().touching());
    }
}

TEST(ForwardingPolicy, SecondFingerOnAHeldCandidateFlushesItAndForwardsBoth) {
    Script s;
    s.at(0.01).down(0, 0.97, 0.5).syn().at(0.008).to(0, 0.97, 0.505).syn();
    s.at(0.008).down(1, 0.5, 0.5).syn().at(0.008).to(1, 0.5, 0.52).syn().at(0.008).up(0).up(1).syn();
    Rig rig;
    rig.play(s.events());
    EXPECT_EQ(rig.written(), s.events());
    EXPECT_EQ(rig.writtenAfterFrame, (std::vector<std::size_t>{0, 0, 3, 4, 5}));
}

} // namespace

namespace {

TEST(ForwardingPolicy, FrameCutBySynDroppedGoesOutWholeWithTheSyncDelta) {
    Rig rig;
    rig.play(Script().at(0.01).down(0, 0.5, 0.5).syn().events());
    ASSERT_EQ(rig.sink.frames.size(), 1u);
    // As libevdev hands it out: what came before the drop, the drop, then the difference to the
    // pad's real state, closed by one SYN_REPORT.
    const std::vector<InputEvent> tail = {{1.1, EV_ABS, ABS_MT_POSITION_X, 520},
                                          {1.1, EV_SYN, SYN_DROPPED, 0},
                                          {1.1, EV_ABS, ABS_MT_POSITION_X, 600},
                                          {1.1, EV_ABS, ABS_MT_POSITION_Y, 400},
                                          {1.1, EV_SYN, SYN_REPORT, 0}};
    rig.play(tail);
    ASSERT_EQ(rig.sink.frames.size(), 2u);
    EXPECT_EQ(rig.sink.frames[1], (Frame{tail[0], tail[2], tail[3], tail[4]}));
    EXPECT_EQ(rig.policy().clone(), rig.policy().device());
}

} // namespace

namespace {

/// Whether, from `from` on, the clone showed what the pad did after every frame.
void expectInStepFrom(const Rig& rig, double from) {
    for (const auto& [time, inStep] : rig.inStep)
        if (time >= from - 1e-9) {
            EXPECT_TRUE(inStep) << "frame at " << time << " not on the clone yet";
        }
}

TEST(ForwardingPolicy, ATouchRestingInABandIsLetOutOnceItHasLastedLongerThanATap) {
    // Pointing that starts with the finger resting in a band: held only until the bound, then every
    // frame goes out, none lost, in order, and the clone keeps step from then on.
    struct Case {
        const char* name;
        double x, y, rest, toX, toY;
    };
    for (const Case& c : {Case{"right band, then pointing", 0.97, 0.5, 0.5, 0.5, 0.5},
                          Case{"bottom band, then pointing", 0.5, 0.03, 1.0, 0.5, 0.5},
                          Case{"top-right corner, then pointing", 0.97, 0.95, 0.3, 0.62, 0.5}}) {
        SCOPED_TRACE(c.name);
        Script s;
        s.at(0.01).down(0, c.x, c.y).syn();
        const double landed = s.now();
        s.rest(0, c.x, c.y, c.rest);
        for (int i = 1; i <= 20; ++i)
            s.at(0.008).to(0, c.x + (c.toX - c.x) * i / 20, c.y + (c.toY - c.y) * i / 20).syn();
        s.at(0.008).up(0).syn();
        Rig rig;
        rig.play(s.events());
        EXPECT_TRUE(rig.outputs.empty());
        EXPECT_EQ(rig.written(), s.events());
        expectInStepFrom(rig, landed + ForwardingPolicy::holdBound);
        EXPECT_FALSE(rig.policy().clone().touching());
    }
}

TEST(ForwardingPolicy, AStillTouchThatSendsNoFramesIsLetOutByTheClock) {
    Script s;
    s.at(0.01).down(0, 0.97, 0.5).syn();
    Rig rig;
    rig.play(s.events());
    ASSERT_TRUE(rig.sink.frames.empty());
    ASSERT_TRUE(rig.policy().deadline());
    EXPECT_DOUBLE_EQ(*rig.policy().deadline(), s.now() + ForwardingPolicy::holdBound);
    rig.tick(s.now() + 0.1);
    EXPECT_TRUE(rig.sink.frames.empty());
    rig.tick(s.now() + ForwardingPolicy::holdBound);
    EXPECT_EQ(rig.written(), s.events());
    EXPECT_EQ(rig.policy().clone(), rig.policy().device());
    EXPECT_FALSE(rig.policy().deadline());
}

TEST(ForwardingPolicy, ATouchLetOutThatBecomesASlideLeavesTheCloneAndThePointerFreezes) {
    // Rests 0.25 s on the right edge, then slides up: out at the bound, then lifted and frozen.
    // Lifted no sooner than the desktop's tap time after the clone first saw it, else it clicks.
    struct Case {
        const char* name;
        double rest;
    };
    for (const Case& c : {Case{"slide soon after the bound", 0.25},
                          Case{"slide once lifting can no longer be a tap", 0.38}}) {
        SCOPED_TRACE(c.name);
        Script s;
        s.at(0.01).down(0, 0.97, 0.3).syn();
        const double landed = s.now();
        s.rest(0, 0.97, 0.3, c.rest);
        const double slideFrom = s.now();
        for (int i = 1; i <= 30; ++i)
            s.at(0.008).to(0, 0.97, 0.3 + 0.015 * i).syn();
        s.at(0.008).up(0).syn();
        Rig rig;
        rig.play(s.events());
        ASSERT_FALSE(rig.outputs.empty());
        EXPECT_EQ(rig.outputs.front(), EdgeOutput::slideBegan(SlideEdge::right));
        EXPECT_EQ(rig.associations, (std::vector<bool>{false, true}));
        // The last frame the clone saw lifts the finger, at or after the tap time.
        ASSERT_FALSE(rig.sink.frames.empty());
        const Frame& last = rig.sink.frames.back();
        EXPECT_TRUE(std::find(last.begin(), last.end(), InputEvent{0, EV_ABS, ABS_MT_TRACKING_ID, -1}) !=
                    last.end());
        const double letOut = landed + ForwardingPolicy::holdBound;
        EXPECT_GE(last.front().time + 0.009, letOut + ForwardingPolicy::cloneTapTime);
        EXPECT_LE(last.front().time,
                  std::max(slideFrom + 0.05, letOut + ForwardingPolicy::cloneTapTime + 0.02));
        // Between being let out and the lift the clone never moved past the slide's start.
        for (const Frame& f : rig.sink.frames)
            for (const InputEvent& e : f)
                if (e.type == EV_ABS && e.code == ABS_MT_POSITION_Y) {
                    EXPECT_GE(e.value, 1000 - 330);
                }
        EXPECT_FALSE(rig.policy().clone().touching());
    }
}

TEST(ForwardingPolicy, ALateTouchLiftedSoonIsKeptDownUntilTheDesktopsTapTimeHasPassed) {
    // A side rest of 0.22 s (no tap) and a top-right corner tap of 0.25 s (counted, but reaching the
    // clone at the bound): either lifted at once on the clone would click there.
    struct Case {
        const char* name;
        double x, y, rest;
    };
    for (const Case& c : {Case{"side rest", 0.97, 0.5, 0.22}, Case{"slow corner tap", 0.97, 0.95, 0.25}}) {
        SCOPED_TRACE(c.name);
        Script s;
        s.at(0.01).down(0, c.x, c.y).syn();
        const double landed = s.now();
        s.rest(0, c.x, c.y, c.rest).at(0.008).up(0).syn();
        Rig rig;
        rig.play(s.events());
        EXPECT_TRUE(rig.outputs.empty()); // one corner tap counts for nothing yet
        ASSERT_FALSE(rig.sink.frames.empty());
        EXPECT_TRUE(rig.policy().clone().touching()) << "lifted on the clone within its tap time";
        const double due = landed + ForwardingPolicy::holdBound + ForwardingPolicy::cloneTapTime;
        ASSERT_TRUE(rig.policy().deadline());
        EXPECT_NEAR(*rig.policy().deadline(), due, 0.009);
        const std::size_t written = rig.sink.frames.size();
        rig.tick(due - 0.02);
        EXPECT_EQ(rig.sink.frames.size(), written);
        rig.tick(due + 0.01);
        ASSERT_EQ(rig.sink.frames.size(), written + 1);
        EXPECT_FALSE(rig.policy().clone().touching());
        EXPECT_FALSE(mentions(rig.written(), EV_KEY, BTN_LEFT));
    }
}

TEST(ForwardingPolicy, TwoFingerScrollStartingAtTheRightEdgeGoesOutUnchangedWhenTheSecondFingerLands) {
    struct Case {
        const char* name;
        double gap;
    };
    for (const Case& c : {Case{"second finger soon", 0.06}, Case{"second finger after the bound", 0.3}}) {
        SCOPED_TRACE(c.name);
        Script s;
        s.at(0.01).down(0, 0.97, 0.4).syn();
        const double landed = s.now();
        s.rest(0, 0.97, 0.4, c.gap);
        s.at(0.008).down(1, 0.85, 0.4).syn();
        const double second = s.now();
        for (int i = 1; i <= 15; ++i)
            s.at(0.008).to(0, 0.97, 0.4 + 0.02 * i).to(1, 0.85, 0.4 + 0.02 * i).syn();
        s.at(0.008).up(0).up(1).syn();
        Rig rig;
        rig.play(s.events());
        EXPECT_TRUE(rig.outputs.empty());
        EXPECT_EQ(rig.written(), s.events());
        expectInStepFrom(rig, std::min(second, landed + ForwardingPolicy::holdBound));
    }
}

} // namespace

namespace {

struct HandCase {
    const char* name;
    const char* pad;
    const char* keys;
    std::vector<EdgeOutput> wanted; // outputs that must come, in order; none at all when empty
    void (*configure)(EdgeConfig&) = nullptr;
    std::size_t keptBackLifts = 0; // lifts the clone makes itself, later, so they do not click
    friend void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }
};

bool contains(const std::vector<EdgeOutput>& all, const std::vector<EdgeOutput>& wanted) {
    std::size_t w = 0;
    for (const EdgeOutput& o : all)
        if (w < wanted.size() && o == wanted[w]) ++w;
    return w == wanted.size();
}

class RecordedHands : public testing::TestWithParam<HandCase> {};

// Recordings in the shape of real pads, through the module's assembler and classifier, the
// recogniser and the forwarding policy. Ordinary use starts no gesture and every frame in which the
// pad shows a finger reaches the clone within the hold bound, none lost; deliberate gestures still
// come, and no click of theirs reaches the desktop.
TEST_P(RecordedHands, GiveOnlyTheirGesturesAndForwardTheRest) {
    const HandCase& c = GetParam();
    const EvemuRecording rec = load(c.pad);
    const std::vector<InputEvent> keys = c.keys ? load(c.keys).events : std::vector<InputEvent>{};
    Rig rig(padLayout(rec.facts));
    rig.clock = true;
    if (c.configure) c.configure(rig.engine.config());
    rig.play(rec.events, keys);
    rig.tick(rec.events.back().time + 1.0);
    // A recording may end with a hand still on the pad; the clone then shows it too.
    EXPECT_EQ(rig.policy().clone().touching(), rig.policy().device().touching());
    EXPECT_EQ(rig.associations.empty() ? true : rig.associations.back(), true)
        << "the pointer is left frozen";

    if (!c.wanted.empty()) {
        EXPECT_TRUE(contains(rig.outputs, c.wanted)) << describe(rig.outputs);
        for (const auto& [event, withheld] : rig.asked)
            EXPECT_TRUE(event != ButtonEvent::press || withheld) << "a gesture's click reached the desktop";
        return;
    }
    EXPECT_TRUE(rig.outputs.empty()) << describe(rig.outputs);
    EXPECT_EQ(rig.policy().clone(), rig.policy().device());
    // Every frame showing a finger is on the clone no later than the hold bound after it was read.
    const auto& steps = rig.inStep;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!rig.padTouching[i]) continue;
        bool reached = false;
        for (std::size_t j = i;
             j < steps.size() && steps[j].first <= steps[i].first + ForwardingPolicy::holdBound + 1e-6; ++j)
            reached = reached || steps[j].second;
        EXPECT_TRUE(reached) << "the frame at " << steps[i].first << " was held longer than the bound";
    }
    // Every frame the pad sent went out as it was, in order; only a lift kept back until the tap
    // time went out as the clone's own.
    const std::vector<InputEvent> out = rig.written();
    std::size_t matched = 0, missing = 0;
    for (const Frame& f : framesOf(rec.events)) {
        const auto at =
            std::search(out.begin() + static_cast<std::ptrdiff_t>(matched), out.end(), f.begin(), f.end());
        if (at == out.end())
            ++missing;
        else
            matched = static_cast<std::size_t>(at - out.begin()) + f.size();
    }
    EXPECT_LE(missing, c.keptBackLifts) << "frames of the pad the clone never saw";
    // A physical click of ordinary use reaches the desktop.
    for (const auto& [event, withheld] : rig.asked)
        EXPECT_TRUE(event != ButtonEvent::press || !withheld) << "an ordinary click was withheld";
    EXPECT_EQ(mentions(out, EV_KEY, BTN_LEFT), mentions(rec.events, EV_KEY, BTN_LEFT));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RecordedHands,
    testing::Values(
        // Ordinary use.
        HandCase{"PalmRestingAtTheSideThenCreeping", "palm-side-rest-creep.txt", nullptr, {}},
        HandCase{"PalmLandingAtTheBorderAndSpreading", "palm-border-spread.txt", nullptr, {}},
        HandCase{"PalmTouchingTwiceNearTheSameEdge", "palm-two-contacts-side.txt", nullptr, {}},
        HandCase{"ThumbJitteringOnTheBottomEdgeWithAClick", "thumb-bottom-jitter-click.txt", nullptr, {}},
        HandCase{"PalmLandingJustBeforeTyping", "palm-before-typing.txt", "typing-after-palm.txt", {}},
        HandCase{"FingerRestingOnTheBottomBandThenClicking", "finger-bottom-rest-click.txt", nullptr, {}},
        HandCase{"TapsOnTheSide", "side-taps.txt", nullptr, {}},
        HandCase{"TwoFingerScrollFromTheRightEdge", "scroll-from-right-edge.txt", nullptr, {}},
        // Real pads: a palm pinned to the left rim after ordinary taps; a thumb lying on the bottom
        // rim while another finger taps and clicks.
        HandCase{"PalmOnTheLeftRimAfterTaps", "palm-after-taps-left-rim.txt", nullptr, {}},
        HandCase{"ThumbLyingOnTheBottomRimWhileClicking", "thumb-resting-bottom-rim-clicks.txt", nullptr, {}},
        HandCase{"PalmOnTheRightRim", "palm-on-the-right-rim.txt", nullptr, {}},
        HandCase{
            "ThumbRockingOnTheBottomBandThenClicking", "thumb-rocking-on-the-bottom-band.txt", nullptr, {}},
        HandCase{"FingerCreepingOnTheBottomBandToClick",
                 "finger-creeping-on-the-bottom-band-semi-mt.txt",
                 nullptr,
                 {}},
        // Deliberate gestures.
        HandCase{"TheSameCreepWithoutTypingSlides",
                 "palm-before-typing.txt",
                 nullptr,
                 {EdgeOutput::slideBegan(SlideEdge::left), EdgeOutput::freezeCursor(true)}},
        HandCase{"SlideStartedAQuarterSecondAfterLanding",
                 "slide-after-a-pause.txt",
                 nullptr,
                 {EdgeOutput::slideBegan(SlideEdge::right), EdgeOutput::freezeCursor(true),
                  EdgeOutput::slideEnded(SlideEdge::right), EdgeOutput::freezeCursor(false)}},
        HandCase{"SlowSlide",
                 "slow-slide.txt",
                 nullptr,
                 {EdgeOutput::slideBegan(SlideEdge::left), EdgeOutput::slideEnded(SlideEdge::left)}},
        HandCase{"BottomSwipe",
                 "bottom-swipe.txt",
                 nullptr,
                 {EdgeOutput::freezeCursor(true), EdgeOutput::swipe(true), EdgeOutput::freezeCursor(false)}},
        HandCase{
            "CornerDoubleTaps",
            "corner-taps.txt",
            nullptr,
            {EdgeOutput::cornerDoubleTap(Corner::topRight), EdgeOutput::cornerDoubleTap(Corner::topRight)}},
        HandCase{"CornerTripleTap",
                 "corner-taps.txt",
                 nullptr,
                 {EdgeOutput::cornerDoubleTapPending(Corner::topRight),
                  EdgeOutput::cornerTripleTap(Corner::topRight)},
                 [](EdgeConfig& c) { c.tripleCorners.insert(Corner::topRight); }},
        HandCase{"SwipeIn",
                 "swipe-in-right.txt",
                 nullptr,
                 {EdgeOutput::edgeSwipeIn(PadEdge::right)},
                 [](EdgeConfig& c) { c.swipeIn.insert(PadEdge::right); }},
        // Deliberate gestures by fingertips at full size from their first frame, some near a border.
        HandCase{"SlidesOneMillimetreFromTheBorderAfterResting0And015And03s",
                 "slides-1mm-from-the-left-border.txt",
                 nullptr,
                 {EdgeOutput::slideBegan(SlideEdge::left), EdgeOutput::slideEnded(SlideEdge::left),
                  EdgeOutput::slideBegan(SlideEdge::left), EdgeOutput::slideEnded(SlideEdge::left),
                  EdgeOutput::slideBegan(SlideEdge::left), EdgeOutput::slideEnded(SlideEdge::left)}},
        HandCase{"SlowSlideOneMillimetreFromTheBorder",
                 "slow-slide-right-edge.txt",
                 nullptr,
                 {EdgeOutput::slideBegan(SlideEdge::right), EdgeOutput::slideEnded(SlideEdge::right)}},
        HandCase{"SlidePastTheAdvertisedRange",
                 "slide-past-the-advertised-range.txt",
                 nullptr,
                 {EdgeOutput::slideBegan(SlideEdge::right), EdgeOutput::slideEnded(SlideEdge::right)}},
        HandCase{"TopSlide",
                 "top-slide.txt",
                 nullptr,
                 {EdgeOutput::slideBegan(SlideEdge::top), EdgeOutput::slideEnded(SlideEdge::top)}},
        HandCase{"BottomSwipeOfAQuarterWidth",
                 "bottom-swipe-quarter-width.txt",
                 nullptr,
                 {EdgeOutput::freezeCursor(true), EdgeOutput::swipe(true), EdgeOutput::freezeCursor(false)}},
        HandCase{"CornerAndBottomDoubleTaps",
                 "corner-and-bottom-double-taps.txt",
                 nullptr,
                 {EdgeOutput::cornerDoubleTap(Corner::topRight), EdgeOutput::bottomDoubleTap()}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordedHandsAlone, CornerTapsAndBottomSwipesNeverReachTheClone) {
    for (const char* pad : {"corner-taps.txt", "bottom-swipe.txt"}) {
        SCOPED_TRACE(pad);
        const EvemuRecording rec = load(pad);
        Rig rig(padLayout(rec.facts));
        rig.play(rec.events);
        rig.tick(rec.events.back().time + 1.0);
        EXPECT_TRUE(rig.sink.frames.empty()) << rig.sink.frames.size() << " frames reached the clone";
    }
}

} // namespace
