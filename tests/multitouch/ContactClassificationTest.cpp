// SPDX-License-Identifier: GPL-3.0-or-later
// Which contacts the module reports touching: palms and thumbs by what the pad says of them, and
// touches that land while the user types.

#include "core/Log.h"
#include "multitouch/EvemuRecording.h"
#include "multitouch/FrameAssembler.h"
#include "multitouch/KeyboardActivity.h"
#include "multitouch/KeyboardReader.h"
#include "multitouch/PalmThresholds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <linux/input.h>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using namespace sorrelwick::multitouch;

namespace {

// Replays touchpad recordings and hand-made event streams through FrameAssembler and
// ContactClassifier and checks which contacts are reported touching (state 4), resting and so left
// out (2), or lifted (7). KeyboardActivity carries key presses in through setTyping, so typing
// tests feed it keys before the pad frames they are meant to affect. Other tests derive
// ContactLimits and the pad rim from TouchpadFacts, run readKeys on a thread over scripted
// keyboards, and count how KeyboardWatch shares one keyboard search among its users. none is the
// ContactLimits value for a threshold that does not apply.
constexpr std::int32_t none = ContactLimits::none;

// On a load error it records a non-fatal failure and returns an empty recording, so the test goes
// on with no events and fails on its expectations.
EvemuRecording load(const std::string& name) {
    auto result = EvemuRecording::load(std::string(MT_TEST_DATA) + "/" + name);
    if (auto* error = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *error;
        return {};
    }
    return std::get<EvemuRecording>(std::move(result));
}

// The states the pad's frames gave its contacts, runs written "state×count", e.g. "4×11 2×8 7".
std::string states(const std::vector<std::int32_t>& all) {
    std::string s;
    // Run-length text using "x": states {4, 4, 4, 2, 7} become "4x3 2 7"; a run of one has no
    // count.
    for (std::size_t i = 0; i < all.size();) {
        std::size_t n = 1;
        while (i + n < all.size() && all[i + n] == all[i])
            ++n;
        // Runs are separated by single spaces, with none before the first.
        s += (s.empty() ? "" : " ") + std::to_string(all[i]) + (n > 1 ? "x" + std::to_string(n) : "");
        i += n;
    }
    return s;
}

struct Played {
    std::string states;
    std::uint32_t leftOut = 0;
};

// Plays a pad recording through the assembler, with a keyboard recording merged in by time.
Played play(const std::string& pad, const char* keys = nullptr) {
    // Without a keyboard file the typing recording is empty and the pad is played alone.
    const EvemuRecording rec = load(pad);
    const EvemuRecording typed = keys ? load(keys) : EvemuRecording{};
    KeyboardActivity typing;
    FrameAssembler assembler(padLayout(rec.facts));
    assembler.setTyping(&typing);
    std::vector<std::int32_t> all;
    std::size_t k = 0;
    for (const InputEvent& e : rec.events) {
        // Keys at or before each pad event's time are fed first, so a key at the very time of a
        // landing already counts for it.
        while (k < typed.events.size() && typed.events[k].time <= e.time)
            typing.feed(typed.events[k++]);
        // feed returns true only once a frame is complete; each contact's state in it is appended
        // in frame order.
        if (assembler.feed(e))
            for (const MTTouch& t : assembler.frame())
                all.push_back(t.state);
    }
    // leftOutContacts counts contacts left out over the whole replay, not frames.
    return {states(all), assembler.leftOutContacts()};
}

struct RecordedCase {
    const char* name;
    const char* pad;
    const char* keys;
    const char* states;
    // Lets gtest print a parameter by its case name instead of its bytes.
    friend void PrintTo(const RecordedCase& c, std::ostream* os) { *os << c.name; }
};

class ClassifiedRecordings : public testing::TestWithParam<RecordedCase> {};

TEST_P(ClassifiedRecordings, ReportEachContactAsThePadAndTheKeyboardTell) {
    const RecordedCase& c = GetParam();
    const Played played = play(c.pad, c.keys);
    EXPECT_EQ(played.states, c.states);
    // Each recording holds one contact ending in a single 7, so a run of 2s anywhere means exactly
    // one left-out contact.
    const bool leftOut = played.states.starts_with("2x") || played.states.find(" 2x") != std::string::npos;
    EXPECT_EQ(played.leftOut, leftOut ? 1u : 0u) << "each left-out contact counts once";
}

// Test names come from the case names through the name generator.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ClassifiedRecordings,
    testing::Values(
        // Labelled a palm after 10 frames: it stops touching there and never touches again.
        RecordedCase{"FirmwarePalmMidSlide", "palm-flagged-mid-slide.txt", nullptr, "4x11 2x8 7"},
        RecordedCase{"ThumbOnTheBottomEdge", "thumb-bottom-jitter.txt", nullptr, "2x41 7"},
        RecordedCase{"FingerOnTheBottomEdge", "finger-bottom-jitter.txt", nullptr, "4x41 7"},
        RecordedCase{"PressingPalmAtTheSide", "pressure-palm-side.txt", nullptr, "2x13 7"},
        RecordedCase{"PlainPadAlone", "side-drift.txt", nullptr, "4x13 7"},
        RecordedCase{"PlainPadWhileTyping", "side-drift.txt", "typing.txt", "2x13 7"},
        RecordedCase{"PlainPadLongAfterTyping", "side-drift.txt", "typing-long-ago.txt", "4x13 7"},
        RecordedCase{"PlainPadWithShiftHeld", "side-drift.txt", "shift-held.txt", "4x13 7"},
        // The pad of the existing slide recording says it can label palms but never does.
        RecordedCase{"RealPadThatNeverLabels", "right-edge-slide.txt", nullptr, "4x25 7"}),
    [](const auto& info) { return std::string(info.param.name); });

// A hand-made two-slot pad: slot, tracking id, x, y, and optional tool, pressure and size.
struct Pad {
    KeyboardActivity typing;
    FrameAssembler assembler;
    // The layout spans 0..1000 on both axes with two slots; without limits no threshold applies.
    explicit Pad(ContactLimits limits = {})
        : assembler([&] {
              PadLayout layout{{0, 1000}, {0, 1000}, 2};
              layout.limits = limits;
              return layout;
          }()) {
        assembler.setTyping(&typing);
    }
    // Axis values go in with time 0; the frame's time comes from the SYN_REPORT in report.
    void set(std::uint16_t code, std::int32_t value) { assembler.feed({0, EV_ABS, code, value}); }
    // The frame's states, "id:state" each.
    std::string report(double time) {
        std::string s;
        // A report that completes no frame gives "(none)".
        if (!assembler.feed({time, EV_SYN, SYN_REPORT, 0})) return "(none)";
        for (const MTTouch& t : assembler.frame())
            s += (s.empty() ? "" : " ") + std::to_string(t.identifier) + ":" + std::to_string(t.state);
        return s;
    }
    // Selects the slot, starts a contact with the given tracking id, and places it at the pad's
    // centre.
    void land(int slot, int id) {
        set(ABS_MT_SLOT, slot);
        set(ABS_MT_TRACKING_ID, id);
        set(ABS_MT_POSITION_X, 500);
        set(ABS_MT_POSITION_Y, 500);
    }
};

TEST(ContactClassification, TypingLeavesOutOnlyTouchesThatLandWithinHalfASecondOfATypingKey) {
    struct Case {
        const char* name;
        std::vector<InputEvent> keys;
        double landing;
        bool leftOut;
    };
    // The key press every timed case measures from, at 10.0 s.
    const InputEvent aDown{10.0, EV_KEY, KEY_A, 1};
    const Case cases[] = {
        {"right after a key", {aDown}, 10.1, true},
        {"half a second after", {aDown}, 10.5, true},
        {"just over half a second after", {aDown}, 10.51, false},
        {"before the key", {aDown}, 9.99, false},
        {"after a key's release only", {{10.0, EV_KEY, KEY_A, 0}}, 10.1, false},
        {"after a held key's repeat only", {{10.0, EV_KEY, KEY_A, 2}}, 10.1, false},
        {"after Shift alone", {{10.0, EV_KEY, KEY_LEFTSHIFT, 1}}, 10.1, false},
        {"after Shift then a letter", {{9.9, EV_KEY, KEY_LEFTSHIFT, 1}, aDown}, 10.1, true},
        {"after Control, Alt and Super",
         {{10.0, EV_KEY, KEY_RIGHTCTRL, 1}, {10.0, EV_KEY, KEY_LEFTALT, 1}, {10.0, EV_KEY, KEY_LEFTMETA, 1}},
         10.1,
         false},
        {"after a mouse button", {{10.0, EV_KEY, BTN_LEFT, 1}}, 10.1, false},
        {"after a relative move", {{10.0, EV_REL, REL_X, 1}}, 10.1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pad pad;
        for (const InputEvent& k : c.keys)
            pad.typing.feed(k);
        pad.land(0, 7);
        EXPECT_EQ(pad.report(c.landing), c.leftOut ? "7:2" : "7:4");
        // Moving the contact and reporting 0.8 s later, past the window, must not change its
        // judgement.
        pad.set(ABS_MT_POSITION_X, 600);
        EXPECT_EQ(pad.report(c.landing + 0.8), c.leftOut ? "7:2" : "7:4") << "for the contact's whole life";
    }
}

// Typing judges contacts only at landing: one already down stays touching, a new one lands within
// 0.5 s of the key and is left out, and after the window a contact in the same slot touches again.
TEST(ContactClassification, AContactAlreadyDownKeepsTouchingWhenTypingStarts) {
    Pad pad;
    pad.land(0, 1);
    EXPECT_EQ(pad.report(5.0), "1:4");
    pad.typing.feed({5.1, EV_KEY, KEY_J, 1});
    pad.set(ABS_MT_POSITION_Y, 520);
    EXPECT_EQ(pad.report(5.2), "1:4");
    // A second contact landing now is left out; the first goes on, and so does its lift.
    pad.land(1, 2);
    // 5.3 is 0.2 s after the key at 5.1, so the new contact is left out.
    EXPECT_EQ(pad.report(5.3), "1:4 2:2");
    pad.set(ABS_MT_SLOT, 0);
    pad.set(ABS_MT_TRACKING_ID, -1);
    // The lifted contact still reports 7 in the frame of its lift; the left-out one goes on
    // reporting 2.
    EXPECT_EQ(pad.report(5.4), "1:7 2:2");
    pad.set(ABS_MT_SLOT, 1);
    pad.set(ABS_MT_TRACKING_ID, -1);
    // The contact lifted earlier no longer appears.
    EXPECT_EQ(pad.report(5.5), "2:7");
    // Once typing is over, a contact in the same slot touches again.
    pad.land(1, 3);
    // 6.0 is 0.9 s after the key, outside the window.
    EXPECT_EQ(pad.report(6.0), "3:4");
    // Only the contact with id 2 was left out.
    EXPECT_EQ(pad.assembler.leftOutContacts(), 1u);
}

// MT_TOOL_PALM leaves a contact out for good, and since the pad sends only changes, a tool type
// set in a slot carries over to that slot's later contacts until a finger type is sent.
TEST(ContactClassification, APalmLabelOutlivesItsContactOnlyWhileThePadKeepsSendingIt) {
    Pad pad;
    pad.land(0, 1);
    pad.set(ABS_MT_TOOL_TYPE, MT_TOOL_PALM);
    EXPECT_EQ(pad.report(1.0), "1:2");
    pad.set(ABS_MT_TOOL_TYPE, MT_TOOL_FINGER);
    EXPECT_EQ(pad.report(1.1), "1:2") << "a palm never turns back into a finger";
    pad.set(ABS_MT_TRACKING_ID, -1);
    EXPECT_EQ(pad.report(1.2), "1:7");
    // The pad sends only changes: a new contact of the slot is what the last tool type said.
    pad.set(ABS_MT_TOOL_TYPE, MT_TOOL_PALM);
    pad.land(0, 2);
    EXPECT_EQ(pad.report(1.3), "2:2");
    pad.set(ABS_MT_TRACKING_ID, -1);
    EXPECT_EQ(pad.report(1.4), "2:7");
    pad.land(0, 3);
    EXPECT_EQ(pad.report(1.5), "3:2") << "still labelled a palm";
    pad.set(ABS_MT_TRACKING_ID, -1);
    pad.report(1.6);
    // Only an explicit finger type ends the slot's palm label.
    pad.set(ABS_MT_TOOL_TYPE, MT_TOOL_FINGER);
    pad.land(0, 4);
    EXPECT_EQ(pad.report(1.7), "4:4");
    // Contacts 1, 2 and 3 were left out; 4 was not.
    EXPECT_EQ(pad.assembler.leftOutContacts(), 3u);
}

// Pressure at or above palmPressure or size at or above palmSize is a palm; thumb size counts only
// from thumbFromY down. The limits are inclusive: 130 pressure, 678 size and y 750 each leave the
// contact out, while y 749 and size 479 do not.
TEST(ContactClassification, LimitsSeparatePalmsAndBottomThumbsFromFingers) {
    ContactLimits limits;
    limits.palmPressure = 130;
    limits.palmSize = 678;
    limits.thumbSize = 480;
    limits.thumbFromY = 750;
    struct Case {
        const char* name;
        std::int32_t pressure, size, y;
        bool leftOut;
    };
    const Case cases[] = {
        {"finger", 60, 300, 500, false},
        {"pressing palm", 130, 300, 500, true},
        {"large palm", 60, 678, 200, true},
        {"thumb-sized, mid-pad", 60, 560, 749, false},
        {"thumb-sized, bottom edge", 60, 560, 750, true},
        {"finger-sized, bottom edge", 60, 479, 990, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pad pad(limits);
        pad.land(0, 1);
        pad.set(ABS_MT_PRESSURE, c.pressure);
        pad.set(ABS_MT_TOUCH_MAJOR, c.size);
        pad.set(ABS_MT_POSITION_Y, c.y);
        EXPECT_EQ(pad.report(1.0), c.leftOut ? "1:2" : "1:4");
    }
    // A pad without limits keeps every finger, however hard or large.
    Pad plain;
    plain.land(0, 1);
    plain.set(ABS_MT_PRESSURE, 255);
    plain.set(ABS_MT_TOUCH_MAJOR, 5000);
    plain.set(ABS_MT_POSITION_Y, 1000);
    EXPECT_EQ(plain.report(1.0), "1:4");
}

// The key is set 0.2 s before the first recorded event, inside the half-second window, so the one
// pointer rests from its first frame to its lift.
TEST(ContactClassification, TypingLeavesOutAOnePointerPadsTouchToo) {
    const EvemuRecording rec = load("semi-mt.txt");
    KeyboardActivity typing;
    typing.keyWentDown(rec.events.front().time - 0.2);
    FrameAssembler assembler(padLayout(rec.facts));
    assembler.setTyping(&typing);
    std::vector<std::int32_t> all;
    for (const InputEvent& e : rec.events)
        if (assembler.feed(e))
            for (const MTTouch& t : assembler.frame())
                all.push_back(t.state);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), MTTouchStateResting);
    EXPECT_EQ(all.back(), MTTouchStateLifted);
}

struct LimitsCase {
    const char* name;
    TouchpadFacts facts;
    ContactLimits expected;
    friend void PrintTo(const LimitsCase& c, std::ostream* os) { *os << c.name; }
};

// Five slots, x 0..4000 and y -100..2900, and no pressure or size axis; the helpers below add
// those.
TouchpadFacts pad(std::uint16_t bus, std::uint16_t vendor, std::uint16_t product) {
    TouchpadFacts f;
    f.bus = bus;
    f.vendor = vendor;
    f.product = product;
    f.slots = 5;
    f.mtX = AxisRange{0, 4000};
    f.mtY = AxisRange{-100, 2900};
    return f;
}
TouchpadFacts withPressure(TouchpadFacts f, std::int32_t max) {
    f.mtPressure = AxisRange{0, max};
    return f;
}
TouchpadFacts withSize(TouchpadFacts f, std::int32_t max, std::int32_t resolution, std::int32_t xResolution) {
    f.mtTouchMajor = AxisRange{0, max};
    f.mtTouchMajorResolution = resolution;
    f.mtXResolution = xResolution;
    return f;
}
// Arguments follow ContactLimits' member order, which the brace initialisation relies on.
ContactLimits limits(std::int32_t palmPressure, std::int32_t palmSize, std::int32_t thumbPressure,
                     std::int32_t thumbSize, std::int32_t thumbFromY) {
    return {palmPressure, palmSize, thumbPressure, thumbSize, thumbFromY};
}

class PadLimits : public testing::TestWithParam<LimitsCase> {};

// Compares the five thresholds one by one so a failure names the one that differs.
TEST_P(PadLimits, ComeFromTheTableOrTheAxes) {
    const ContactLimits got = contactLimits(GetParam().facts);
    const ContactLimits& want = GetParam().expected;
    EXPECT_EQ(got.palmPressure, want.palmPressure);
    EXPECT_EQ(got.palmSize, want.palmSize);
    EXPECT_EQ(got.thumbPressure, want.thumbPressure);
    EXPECT_EQ(got.thumbSize, want.thumbSize);
    EXPECT_EQ(got.thumbFromY, want.thumbFromY);
}

// Pressure limits are 51 % of the axis maximum, rounded to the nearest: 255 gives 130.05, so 130;
// 1023 gives 521.73, so 522. Size in its own resolution and in surface units gives the same
// physical thresholds: thumb 150 / 10 and 480 / 32 are both 15 mm, and palm 212 / 10 and 678 / 32
// are both about 21.2 mm. thumbFromY 2150 lies three quarters down the y range -100..2900. Known
// rows match on bus as well as ids; a model row wins over its vendor's row.
INSTANTIATE_TEST_SUITE_P(
    Pads, PadLimits,
    testing::Values(
        LimitsCase{"NeitherPressureNorSize", pad(BUS_I2C, 0x04f3, 0x3091), {}},
        // 130 on 0..255 is 51 %, of any other range too.
        LimitsCase{"PressureOnTheCommonRange", withPressure(pad(BUS_I2C, 0x04f3, 1), 255),
                   limits(130, none, none, none, none)},
        LimitsCase{"PressureOnAWiderRange", withPressure(pad(BUS_I2C, 0x04f3, 1), 1023),
                   limits(522, none, none, none, none)},
        // Size in mm through its own resolution, else through the position's; none without either.
        LimitsCase{"SizeWithItsOwnResolution", withSize(pad(BUS_I2C, 0x04f3, 1), 255, 10, 40),
                   limits(none, 212, none, 150, 2150)},
        LimitsCase{"SizeInSurfaceUnits", withSize(pad(BUS_I2C, 0x04f3, 1), 2047, 0, 32),
                   limits(none, 678, none, 480, 2150)},
        LimitsCase{"SizeWithoutAnyResolution", withSize(pad(BUS_I2C, 0x04f3, 1), 255, 0, 0), {}},
        // Known models: their numbers win where they have one, the axes' defaults fill the rest.
        LimitsCase{"MagicTrackpadTwo",
                   withSize(withPressure(pad(BUS_BLUETOOTH, 0x004c, 0x0265), 255), 1020, 0, 94),
                   limits(190, 900, none, 800, 2150)},
        LimitsCase{"AlpsOnI2c", withPressure(pad(BUS_I2C, 0x0488, 0x1234), 255),
                   limits(180, none, none, none, none)},
        LimitsCase{"AlpsOnUsbIsNotTheI2cRow", withPressure(pad(BUS_USB, 0x0488, 0x1234), 255),
                   limits(130, none, none, none, none)},
        LimitsCase{"AppleUsbModelBeforeVendor", withSize(pad(BUS_USB, 0x05ac, 0x0262), 2000, 0, 0),
                   limits(none, 1600, none, none, none)},
        LimitsCase{"AppleUsbOtherModel", withSize(pad(BUS_USB, 0x05ac, 0x0290), 2000, 0, 0),
                   limits(none, 800, none, none, none)},
        // A row's numbers count only for the axes the pad has.
        LimitsCase{"KnownModelWithoutThoseAxes", pad(BUS_BLUETOOTH, 0x05ac, 0x030e), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every row must name a vendor and set at least one threshold, or it would match pads without
// changing anything.
TEST(PadLimits, TableRowsNameAModelOrAVendorAndSomeThreshold) {
    for (const KnownPad& row : knownPads()) {
        EXPECT_NE(row.vendor, 0);
        EXPECT_GT(row.palmPressure + row.palmSize + row.thumbPressure + row.thumbSize, 0);
    }
}

TEST(PadLimits, RecordingsGiveTheirAxesAndResolutions) {
    const EvemuRecording sized = load("thumb-bottom-jitter.txt");
    // This recording has both axes; surface units (x resolution 32) give palm pressure 130 and
    // thumb size 480 as in the table cases above.
    ASSERT_TRUE(sized.facts.mtPressure && sized.facts.mtTouchMajor);
    EXPECT_EQ(sized.facts.mtTouchMajor->maximum, 2047);
    EXPECT_EQ(sized.facts.mtXResolution, 32);
    EXPECT_EQ(sized.facts.mtTouchMajorResolution, 0);
    const ContactLimits l = padLayout(sized.facts).limits;
    EXPECT_EQ(l.palmPressure, 130);
    EXPECT_EQ(l.thumbSize, 480);
    EXPECT_EQ(l.thumbFromY, 1500);

    const EvemuRecording plain = load("side-drift.txt");
    EXPECT_FALSE(plain.facts.mtPressure || plain.facts.mtTouchMajor);
    // A pad without pressure or size axes gets no palm size limit.
    EXPECT_EQ(padLayout(plain.facts).limits.palmSize, none);

    // The rim reaches a quarter millimetre in from each border, in the units of that axis; without
    // a resolution only the border value and its slack.
    struct RimCase {
        const char* pad;
        PadRim rim;
    };
    // Each rim edge sits the quarter millimetre in from its border, so a border value grows or
    // shrinks by that many axis units (14 or 15 horizontally, 19 or 21 vertically in these
    // recordings).
    for (const RimCase& c :
         {RimCase{"palm-after-taps-left-rim.txt", {8, 3594, 8, 1979}},
          RimCase{"thumb-resting-bottom-rim-clicks.txt", {1472 + 14, 5676 - 14, 1408 + 19, 4755 - 19}},
          RimCase{"finger-creeping-on-the-bottom-band-semi-mt.txt",
                  {1472 + 15, 5472 - 15, 1408 + 21, 4448 - 21}}}) {
        SCOPED_TRACE(c.pad);
        const PadRim rim = padLayout(load(c.pad).facts).rim;
        EXPECT_EQ(rim.left, c.rim.left);
        EXPECT_EQ(rim.right, c.rim.right);
        EXPECT_EQ(rim.top, c.rim.top);
        EXPECT_EQ(rim.bottom, c.rim.bottom);
    }
    // Without a resolution only a slack of 2 units is kept, on both axes whatever their length:
    // 0..1000 gives 2 and 998, 0..500 gives 2 and 498.
    const PadRim unmeasured = padRim({0, 1000}, 0, {0, 500}, 0);
    EXPECT_EQ(unmeasured.left, 2);
    EXPECT_EQ(unmeasured.right, 998);
    EXPECT_EQ(unmeasured.top, 2);
    EXPECT_EQ(unmeasured.bottom, 498);
}

TEST(TypingKeys, AreTheKeyboardsKeysButTheModifiers) {
    struct Case {
        std::uint16_t code;
        bool typing;
    };
    // Letters, digits, space, Enter and Backspace are typing keys; shifts, controls, alts, metas,
    // Caps Lock, Fn, KEY_RESERVED and button codes are not.
    const Case cases[] = {
        {KEY_A, true},          {KEY_SPACE, true},      {KEY_ENTER, true},        {KEY_BACKSPACE, true},
        {KEY_1, true},          {KEY_LEFTSHIFT, false}, {KEY_RIGHTSHIFT, false},  {KEY_LEFTCTRL, false},
        {KEY_RIGHTCTRL, false}, {KEY_LEFTALT, false},   {KEY_RIGHTALT, false},    {KEY_LEFTMETA, false},
        {KEY_RIGHTMETA, false}, {KEY_CAPSLOCK, false},  {KEY_FN, false},          {KEY_RESERVED, false},
        {BTN_LEFT, false},      {BTN_TOUCH, false},     {BTN_TOOL_FINGER, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isTypingKey(c.code), c.typing) << c.code;
}

// A keyboard that answers as libevdev does, from a script; readable while it has events.
struct FakeKeyboard {
    // The eventfd counter makes the fake readable while it has scripted events; non-blocking, so
    // draining it never stalls the reader.
    int ready = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::mutex mutex;
    std::vector<input_event> script;
    std::size_t at = 0;
    // What next returns once the script runs out: -EAGAIN for nothing more now, or -ENODEV for a
    // keyboard that has gone.
    int end = -EAGAIN;

    int fd() const { return ready; }
    // Hands out one scripted event per call, returning 0; when none is left it drains the eventfd
    // so the fd stops polling readable until type signals again.
    int next(unsigned, input_event& ev) {
        std::lock_guard lock(mutex);
        if (at < script.size()) {
            ev = script[at++];
            return 0;
        }
        std::uint64_t n = 0;
        [[maybe_unused]] auto r = read(ready, &n, sizeof n);
        return end;
    }
    // Events are appended under the lock before the eventfd is bumped, so a reader woken by it
    // always finds them.
    void type(std::vector<input_event> events) {
        std::lock_guard lock(mutex);
        script.insert(script.end(), events.begin(), events.end());
        const std::uint64_t one = 1;
        [[maybe_unused]] auto r = write(ready, &one, sizeof one);
    }
    // True once the reader has taken every event, not once it has acted on them; the test waits on
    // typingAt for that.
    bool drained() {
        std::lock_guard lock(mutex);
        return at == script.size();
    }
};

// Only whole seconds are set, so the event times are exact values such as 100 and 200.
input_event key(long sec, std::uint16_t code, std::int32_t value) {
    input_event ev{};
    ev.input_event_sec = sec;
    ev.type = EV_KEY;
    ev.code = code;
    ev.value = value;
    return ev;
}

// Keyboard 1 returns -ENODEV after its events: its key must still count, the reader must drop it,
// and keyboard 0 must go on being read. The wake eventfd and the stopping flag end the reader
// thread.
TEST(KeyboardReading, TellsOnlyWhenATypingKeyWentDownAndDropsKeyboardsThatGo) {
    std::vector<FakeKeyboard> keyboards(2);
    keyboards[1].end = -ENODEV;
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::atomic<bool> stopping{false};
    KeyboardActivity activity;
    // readKeys runs on its own thread over the span of fakes until stopping is set and wake is
    // written.
    std::thread reader([&] { readKeys(std::span<FakeKeyboard>(keyboards), wake, stopping, activity); });

    // Waits (bounded) until the reader has taken every scripted event.
    auto drained = [&] {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            bool all = true;
            for (FakeKeyboard& k : keyboards)
                all = all && k.drained();
            if (all) return true;
            std::this_thread::yield();
        }
        return false;
    };
    keyboards[0].type({key(100, KEY_LEFTSHIFT, 1), key(100, KEY_LEFTSHIFT, 0)});
    ASSERT_TRUE(drained());
    // A shift press and release never mark typing.
    EXPECT_FALSE(activity.typingAt(100.1)) << "a modifier alone";
    keyboards[1].type({key(200, KEY_H, 1), key(200, KEY_H, 0)}); // then it is unplugged
    ASSERT_TRUE(drained());
    // One deadline bounds both waits below.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!activity.typingAt(200.2) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(activity.typingAt(200.2));
    keyboards[0].type({key(300, KEY_E, 1)});
    ASSERT_TRUE(drained());
    while (!activity.typingAt(300.2) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(activity.typingAt(300.2)) << "the other keyboard is still read";

    // The flag is set before the wake write, so the reader sees it once woken.
    stopping = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto r = write(wake, &one, sizeof one);
    reader.join();
    close(wake);
    // The fakes' eventfds are closed only after the reader has joined.
    for (FakeKeyboard& k : keyboards)
        close(k.ready);
}

// start returns 0 both for an empty list and for paths that do not open as keyboards, and stop may
// be called twice.
TEST(KeyboardReading, AReaderWithNothingToReadStartsNoThread) {
    KeyboardActivity activity;
    KeyboardReader reader(activity);
    EXPECT_EQ(reader.start({}), 0);
    EXPECT_EQ(reader.start({"/nonexistent/event0", "/dev/null"}), 0) << "neither is a keyboard";
    reader.stop();
    reader.stop();
}

// Counts calls of the watch's search function; set to 0 at the start of the test that reads it.
int looks = 0;

// The first acquire runs the search and returns the shared activity; later acquires return the
// same pointer; a release past zero is harmless, and the next first user searches again. The note
// that no keyboard can be read is logged once, though the search ran twice.
TEST(KeyboardWatching, LooksForKeyboardsAtTheFirstUserAndSaysOnceWhenNoneCanBeRead) {
    std::vector<std::string> lines;
    sorrelwick::Log::ScopedSink sink([&](auto, std::string_view line) { lines.emplace_back(line); });
    looks = 0;
    KeyboardWatch watch([] {
        ++looks;
        return std::vector<std::string>{"/dev/null", "/nonexistent/event3"};
    });
    const KeyboardActivity* typing = watch.acquire();
    ASSERT_NE(typing, nullptr);
    EXPECT_FALSE(typing->typingAt(0.0));
    EXPECT_EQ(watch.acquire(), typing) << "a second touchpad shares the first one's keyboards";
    watch.release();
    watch.release();
    watch.release(); // one too many is harmless
    watch.acquire();
    watch.release();
    EXPECT_EQ(looks, 2) << "once per first user";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no keyboard can be read"), std::string::npos) << lines[0];
}

} // namespace

namespace {

// With the owner telling of keys, finding no keyboards logs nothing, and keyWentDown marks typing
// for half a second: 20.2 is typing, 20.6 is not.
TEST(KeyboardWatching, TypingHeardByTheOwnerCountsAndSilencesTheMissingKeyboardsNote) {
    std::vector<std::string> lines;
    sorrelwick::Log::ScopedSink sink([&](auto, std::string_view line) { lines.emplace_back(line); });
    KeyboardWatch watch([] { return std::vector<std::string>{}; });
    watch.setOwnerTells(true);
    const KeyboardActivity* typing = watch.acquire();
    EXPECT_TRUE(lines.empty()) << lines.front();
    watch.keyWentDown(20.0);
    EXPECT_TRUE(typing->typingAt(20.2));
    EXPECT_FALSE(typing->typingAt(20.6));
    watch.release();
}

} // namespace

namespace {

using Report = ContactClassifier::Report;

// One contact's life through the classifier: where it is at each time, and what comes of it.
struct Step {
    // Positions are normalised 0..1 with y growing upwards, so y 0.05 is the bottom band and x
    // 0.97 a side band.
    double t;
    float x, y;
    std::int32_t size = 0;
};

struct BehaviourCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<Report> expected; // one per step
    // Offset from the landing; -1 means no key, and -0.9 gives a key 0.9 s before the landing.
    double keyAt = -1;            // a typing key goes down then
    bool button = false;          // the pad's button is down from the second step on
};

// Turns reports into words so a failed comparison prints which report differed; resting leaves the
// switch and is returned after it.
std::string name(Report r) {
    switch (r) {
    case Report::touching:
        return "touching";
    case Report::held:
        return "held";
    case Report::resting:
        break;
    }
    return "resting";
}

TEST(ContactBehaviour, RulesJudgeBandContactsByWhatTheyDo) {
    // Case notes: still at a side, touching through 0.39 s and resting from 0.41 s; the middle is
    // never judged. A slide begun in time stays a finger, and a creep past the still radius is not
    // still. Bottom-band jitter is held, then resting at 0.31 s, while one sideways push of 0.02
    // starts a swipe. A key after landing rests a side contact, but holds a clicked corner until
    // 0.61 s. A palm's size jumping 120 to 190 in 0.07 s rests, a fingertip's slower growth does
    // not, and thumb size 480 at the border rests.
    const std::vector<BehaviourCase> cases = {
        {"still at the side past the rest time",
         {{0, 0.97f, 0.5f},
          {0.2, 0.971f, 0.502f},
          {0.39, 0.97f, 0.505f},
          {0.41, 0.97f, 0.505f},
          {0.6, 0.97f, 0.56f}},
         {Report::touching, Report::touching, Report::touching, Report::resting, Report::resting}},
        {"still in the middle is never judged",
         {{0, 0.5f, 0.5f}, {0.5, 0.5f, 0.5f}, {0.9, 0.5f, 0.56f}},
         {Report::touching, Report::touching, Report::touching}},
        {"a slide that starts in time is a finger for good",
         {{0, 0.97f, 0.5f}, {0.25, 0.97f, 0.53f}, {0.8, 0.97f, 0.53f}, {1.2, 0.97f, 0.6f}},
         {Report::touching, Report::touching, Report::touching, Report::touching}},
        {"a slow creep out of the still radius is not still",
         {{0, 0.97f, 0.5f}, {0.3, 0.97f, 0.517f}, {0.5, 0.97f, 0.52f}},
         {Report::touching, Report::touching, Report::touching}},
        {"jitter on the bottom band is held until it could no longer be a tap",
         {{0, 0.3f, 0.05f},
          {0.05, 0.307f, 0.05f},
          {0.1, 0.3f, 0.05f},
          {0.2, 0.31f, 0.05f},
          {0.31, 0.31f, 0.05f}},
         {Report::touching, Report::touching, Report::held, Report::held, Report::resting}},
        {"one sideways push on the bottom band is a swipe's start",
         {{0, 0.3f, 0.05f}, {0.05, 0.32f, 0.05f}, {0.1, 0.3f, 0.05f}},
         {Report::touching, Report::touching, Report::touching}},
        {"a key after landing, at the side",
         {{0, 0.03f, 0.5f}, {0.1, 0.03f, 0.51f}, {0.2, 0.03f, 0.53f}},
         {Report::touching, Report::resting, Report::resting},
         0.05},
        {"a key after landing, in a corner, with a click",
         {{0, 0.97f, 0.95f}, {0.1, 0.97f, 0.95f}, {0.35, 0.97f, 0.95f}, {0.61, 0.97f, 0.95f}},
         {Report::touching, Report::held, Report::held, Report::resting},
         0.05,
         true},
        {"a key once the slide is under way",
         {{0, 0.97f, 0.5f}, {0.1, 0.97f, 0.54f}, {0.3, 0.97f, 0.6f}},
         {Report::touching, Report::touching, Report::touching},
         0.2},
        {"a key before landing but long ago",
         {{0, 0.97f, 0.5f}, {0.1, 0.97f, 0.505f}},
         {Report::touching, Report::touching},
         -0.9},
        {"a palm spreading at the border",
         {{0, 0.995f, 0.4f, 120},
          {0.02, 0.995f, 0.4f, 125},
          {0.05, 0.995f, 0.4f, 160},
          {0.07, 0.995f, 0.4f, 190}},
         {Report::touching, Report::touching, Report::touching, Report::resting}},
        {"a fingertip settling at the border",
         {{0, 0.995f, 0.4f, 120},
          {0.02, 0.995f, 0.4f, 140},
          {0.07, 0.995f, 0.4f, 170},
          {0.2, 0.995f, 0.44f, 175}},
         {Report::touching, Report::touching, Report::touching, Report::touching}},
        {"a palm's thumb-sized touch at the border",
         {{0, 0.995f, 0.4f, 300}, {0.05, 0.995f, 0.4f, 480}},
         {Report::touching, Report::resting}},
    };
    // Only the thumb size is set, so the border-size case can reach it.
    ContactLimits limits;
    limits.thumbSize = 480;
    for (const BehaviourCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardActivity typing;
        ContactClassifier classifier(limits);
        classifier.setTyping(&typing);
        // Times are offset by 10 s, so a key at -0.9 lands at 9.1 s rather than at a negative
        // time.
        classifier.land(3, 10 + c.steps[0].t, c.steps[0].x, c.steps[0].y, c.steps[0].size);
        std::optional<int> heldX;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            // The key goes in once, at the first step at or after its time; lastKeyDown() below
            // zero is taken as no key yet.
            if (c.keyAt > -1 && c.keyAt <= s.t && typing.lastKeyDown() < 0) typing.keyWentDown(10 + c.keyAt);
            // The button stays up for the landing step and is down from then on.
            classifier.setButton(c.button && i > 0);
            // The raw x is 100 plus the step index, so each step leaves a distinct raw position
            // that heldAt can be checked against.
            const Report r = classifier.judge(3, 10 + s.t, s.x, s.y, 100 + static_cast<int>(i), 7,
                                              MT_TOOL_FINGER, 40, s.size);
            EXPECT_EQ(name(r), name(c.expected[i])) << "at " << s.t;
            // A held contact is reported where it was last reported touching.
            if (r == Report::held && !heldX) heldX = 100 + static_cast<int>(i) - 1;
            if (r == Report::held) {
                EXPECT_EQ(classifier.heldAt(3).first, *heldX);
            }
        }
    }
}

// A contact resting at a side makes a new landing near the same side rest at once; landings at the
// other side or in the middle are judged alone, and once the resting contacts lift a new one is
// judged alone again.
TEST(ContactBehaviour, ALandingBesideARestingContactRestsAndOthersDoNot) {
    KeyboardActivity typing;
    ContactClassifier classifier;
    classifier.setTyping(&typing);
    classifier.land(0, 1.0, 0.97f, 0.3f, 0);
    EXPECT_EQ(classifier.judge(0, 1.0, 0.97f, 0.3f, 0, 0, MT_TOOL_FINGER, 0, 0), Report::touching);
    // 0.45 s still at the side passes the rest time.
    EXPECT_EQ(classifier.judge(0, 1.45, 0.97f, 0.3f, 0, 0, MT_TOOL_FINGER, 0, 0), Report::resting);
    // Near the same edge: rests from its landing. At the other edge, or in the middle: judged alone.
    classifier.land(1, 1.6, 0.95f, 0.6f, 0);
    EXPECT_EQ(classifier.judge(1, 1.6, 0.95f, 0.6f, 0, 0, MT_TOOL_FINGER, 0, 0), Report::resting);
    classifier.land(2, 1.6, 0.03f, 0.6f, 0);
    EXPECT_EQ(classifier.judge(2, 1.6, 0.03f, 0.6f, 0, 0, MT_TOOL_FINGER, 0, 0), Report::touching);
    classifier.land(3, 1.6, 0.5f, 0.6f, 0);
    EXPECT_EQ(classifier.judge(3, 1.6, 0.5f, 0.6f, 0, 0, MT_TOOL_FINGER, 0, 0), Report::touching);
    // Once the resting one has lifted, a new contact there is judged alone again.
    classifier.lift(0);
    classifier.lift(1);
    classifier.land(1, 2.0, 0.97f, 0.6f, 0);
    EXPECT_EQ(classifier.judge(1, 2.0, 0.97f, 0.6f, 0, 0, MT_TOOL_FINGER, 0, 0), Report::touching);
    // Two left out: slot 0's contact and the first contact of slot 1.
    EXPECT_EQ(classifier.leftOut(), 2u);
}

// Feeds raw and normalised positions along a path and checks the report only at its last point,
// where the gesture would start: pinned on the rim it rests, moving inwards or on another axis it
// touches, and a creep or a back-and-forth on the bottom band rests or is held.
TEST(ContactBehaviour, TheWayToAGesturesStartTellsRestingHandsFromFingers) {
    // A 1000 x 1000 pad whose rim is the outer 5 units; raw y grows downwards.
    const PadRim rim{5, 995, 5, 995};
    struct Point {
        double t;
        int x, y; // raw
    };
    struct Case {
        const char* name;
        std::vector<Point> way;
        Report last;
        bool secondFinger = false; // another finger lands just after it
    };
    // Builds frames+1 points dt apart moving dx, dy per frame, adding wobble to x on odd frames:
    // along(0, 500, 0, -4, 7, 0.01) gives 8 points from y 500 to 472 over 0.07 s.
    auto along = [](int x0, int y0, int dx, int dy, int frames, double dt, int wobble = 0) {
        std::vector<Point> way;
        for (int i = 0; i <= frames; ++i)
            way.push_back({i * dt, x0 + dx * i + (i % 2 ? wobble : 0), y0 + dy * i});
        return way;
    };
    // Cases: the left rim is x 0..5 and the bottom rim raw y 995 and beyond; 30 raw units is about
    // a millimetre inside. A second finger landing beside a pinned one makes it a finger, and the
    // bottom creep reaches the swipe start only after 0.38 s.
    const std::vector<Case> cases = {
        {"pinned on the left rim while it moves up", along(0, 500, 0, -4, 7, 0.01), Report::resting},
        {"on the right rim, past the range, but moving on that axis too", along(1010, 500, 0, -4, 7, 0.01, 3),
         Report::touching},
        {"pinned, 1 mm inside", along(30, 500, 0, -4, 7, 0.01), Report::touching},
        {"pinned on the rim, a second finger beside it", along(0, 500, 0, -4, 7, 0.01), Report::touching,
         true},
        {"from the rim inwards", along(0, 500, 4, 0, 4, 0.01), Report::touching},
        {"a quick straight swipe on the bottom band", along(400, 960, 8, 0, 3, 0.01), Report::touching},
        {"a creep on the bottom band reaching the swipe start late", along(400, 960, 1, 0, 19, 0.02),
         Report::resting},
        {"a quick way on the bottom band that turns back and forth",
         {{0, 400, 960},
          {0.01, 409, 960},
          {0.02, 404, 960},
          {0.03, 413, 960},
          {0.04, 408, 960},
          {0.05, 417, 960},
          {0.06, 412, 960},
          {0.07, 421, 960}},
         Report::held},
        {"a thumb on the bottom rim creeping sideways", along(400, 1000, 3, 0, 7, 0.01), Report::held},
    };
    // Both axes span 0..1000, matching the rim's 1000 x 1000 pad.
    const AxisRange axis{0, 1000};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContactClassifier classifier({}, rim);
        Report r = Report::touching;
        for (std::size_t i = 0; i < c.way.size(); ++i) {
            const Point& p = c.way[i];
            // Raw y grows downwards, so it is flipped to give normalised y growing upwards.
            const float x = normalise(p.x, axis), y = 1 - normalise(p.y, axis);
            // Landing takes the raw position as well, since the rim is in raw units.
            if (i == 0) classifier.land(0, 10 + p.t, x, y, 0, p.x, p.y);
            if (i == 1 && c.secondFinger) {
                classifier.land(1, 10 + p.t, 0.5f, 0.5f, 0, 500, 500);
                classifier.judge(1, 10 + p.t, 0.5f, 0.5f, 500, 500, MT_TOOL_FINGER, 0, 0);
            }
            r = classifier.judge(0, 10 + p.t, x, y, p.x, p.y, MT_TOOL_FINGER, 0, 0);
            // Every point before the last is judged touching; the decision comes at the gesture's
            // start.
            if (i + 1 < c.way.size()) {
                EXPECT_EQ(name(r), name(Report::touching)) << "judged before the start, at " << p.t;
            }
        }
        EXPECT_EQ(name(r), name(c.last));
        // A contact held at its start is held where it was last shown, short of that start.
        if (r == Report::held) {
            // The held position is the raw x of the next-to-last point, the last one reported
            // touching.
            EXPECT_EQ(classifier.heldAt(0).first, c.way[c.way.size() - 2].x);
        }
    }
}

TEST(ContactBehaviour, ASemiMultitouchPadsPointerGetsTheRulesOfPositionTimeAndMotion) {
    // A one-pointer pad: the pointer lands at the right edge, stays, then creeps up.
    const EvemuRecording rec = load("semi-mt.txt");
    // The recording's layout gives the x range used below and must mark the pad as
    // semi-multitouch.
    PadLayout layout = padLayout(rec.facts);
    ASSERT_TRUE(layout.semiMultitouch);
    FrameAssembler assembler(layout);
    std::vector<std::int32_t> states;
    // One frame of the single pointer: position, touch and finger-tool keys, then the report; the
    // frame's states are kept only when it completes.
    auto frame = [&](double t, std::int32_t x, std::int32_t y, bool touching) {
        assembler.feed({t, EV_ABS, ABS_X, x});
        assembler.feed({t, EV_ABS, ABS_Y, y});
        assembler.feed({t, EV_KEY, BTN_TOUCH, touching ? 1 : 0});
        assembler.feed({t, EV_KEY, BTN_TOOL_FINGER, touching ? 1 : 0});
        if (assembler.feed({t, EV_SYN, SYN_REPORT, 0}))
            for (const MTTouch& m : assembler.frame())
                states.push_back(m.state);
    };
    // 40 units inside the right maximum, in the right side band.
    const std::int32_t right = layout.x.maximum - 40, y0 = 2900;
    // 51 still frames 12.5 ms apart, 0 to 0.625 s, then 20 frames creeping up 10 units each and a
    // lift at 0.9 s: 71 touching frames in all, of which the first 32 (about 0.39 s) pass before
    // resting.
    for (int i = 0; i <= 50; ++i)
        frame(i * 0.0125, right, y0, true);
    for (int i = 1; i <= 20; ++i)
        frame(0.625 + i * 0.0125, right, y0 - 10 * i, true);
    frame(0.9, right, y0 - 200, false);
    // Touching for the rest time (32 frames of 12.5 ms), then resting to its lift: the creep slides nothing.
    EXPECT_EQ(::states(states), "4x32 2x39 7");
}

} // namespace
