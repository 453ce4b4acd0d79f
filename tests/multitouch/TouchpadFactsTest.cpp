// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/TouchpadFacts.h"
#include "multitouch/EvdevFacts.h"
#include "platform/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <libevdev/libevdev.h>
#include <memory>

using namespace sorrelwick::multitouch;

namespace {

// A baseline that isTouchpad accepts, as the MultitouchPad case confirms. Each rule case changes
// one thing from here.
TouchpadFacts pad() {
    TouchpadFacts f;
    f.hasAbs = true;
    f.toolFinger = true;
    f.mtX = AxisRange{0, 100};
    f.mtY = AxisRange{0, 100};
    f.slots = 5;
    f.bus = BUS_I2C;
    return f;
}

// change mutates the baseline, and touchpad is the verdict expected afterwards.
struct RuleCase {
    const char* name;
    void (*change)(TouchpadFacts&);
    bool touchpad;
    // Gives the case's name in failure output instead of a byte dump of the struct.
    friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
};

class TouchpadRule : public testing::TestWithParam<RuleCase> {};

TEST_P(TouchpadRule, FollowsUdev) {
    TouchpadFacts f = pad();
    GetParam().change(f);
    EXPECT_EQ(isTouchpad(f), GetParam().touchpad);
}

// The last argument names each instantiated test after its case, so case names must be unique
// valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Facts, TouchpadRule,
    testing::Values(RuleCase{"MultitouchPad", [](TouchpadFacts&) {}, true},
                    RuleCase{"SingleTouchAxesOnly",
                             [](TouchpadFacts& f) {
                                 // Dropping both multitouch axes while adding single-touch x and y
                                 // must still be accepted.
                                 f.mtX.reset();
                                 f.mtY.reset();
                                 f.x = f.y = AxisRange{0, 10};
                             },
                             true},
                    RuleCase{"Touchscreen", [](TouchpadFacts& f) { f.propDirect = true; }, false},
                    RuleCase{"Tablet", [](TouchpadFacts& f) { f.toolPen = true; }, false},
                    RuleCase{"NoFingerTool", [](TouchpadFacts& f) { f.toolFinger = false; }, false},
                    RuleCase{"OneAxisMissing", [](TouchpadFacts& f) { f.mtY.reset(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// udev is the integration verdict, if any. Left empty, only the bus decides.
struct BuiltInCase {
    const char* name;
    std::uint16_t bus;
    std::optional<bool> udev;
    bool builtIn;
    friend void PrintTo(const BuiltInCase& c, std::ostream* os) { *os << c.name; }
};

class BuiltIn : public testing::TestWithParam<BuiltInCase> {};

TEST_P(BuiltIn, UdevFirstThenBus) {
    TouchpadFacts f = pad();
    f.bus = GetParam().bus;
    f.integratedByUdev = GetParam().udev;
    EXPECT_EQ(isBuiltIn(f), GetParam().builtIn);
}

// With no udev verdict, I2C, PS/2 and RMI count as built in, and USB and Bluetooth do not. A udev
// verdict overrides the bus either way, as the last two cases show.
INSTANTIATE_TEST_SUITE_P(Facts, BuiltIn,
                         testing::Values(BuiltInCase{"I2C", BUS_I2C, {}, true},
                                         BuiltInCase{"PS2", BUS_I8042, {}, true},
                                         BuiltInCase{"RMI", BUS_RMI, {}, true},
                                         BuiltInCase{"USB", BUS_USB, {}, false},
                                         BuiltInCase{"Bluetooth", BUS_BLUETOOTH, {}, false},
                                         BuiltInCase{"UdevSaysExternal", BUS_I2C, false, false},
                                         BuiltInCase{"UdevSaysInternal", BUS_USB, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only an exact ID_INPUT_TOUCHPAD_INTEGRATION key counts. internal gives true, external gives
// false, and any other value or a longer key gives nullopt. The second record, with no trailing
// newline, is still read.
TEST(TouchpadFacts, UdevRecordIntegration) {
    EXPECT_EQ(integrationFromUdevRecord("I:123\nE:ID_INPUT=1\nE:ID_INPUT_TOUCHPAD_INTEGRATION=internal\n"),
              true);
    EXPECT_EQ(integrationFromUdevRecord("E:ID_INPUT_TOUCHPAD_INTEGRATION=external"), false);
    EXPECT_EQ(integrationFromUdevRecord("E:ID_INPUT_TOUCHPAD=1\n"), std::nullopt);
    EXPECT_EQ(integrationFromUdevRecord("E:ID_INPUT_TOUCHPAD_INTEGRATION=sideways\n"), std::nullopt);
    EXPECT_EQ(integrationFromUdevRecord("E:ID_INPUT_TOUCHPAD_INTEGRATION_X=internal\n"), std::nullopt);
}

// Only the exact key with value 1 marks a touchpad. A 0 value, a longer key that starts the same,
// or an empty record does not.
TEST(TouchpadFacts, UdevRecordTouchpadMark) {
    EXPECT_TRUE(touchpadFromUdevRecord("I:1\nE:ID_INPUT=1\nE:ID_INPUT_TOUCHPAD=1\nG:seat\n"));
    EXPECT_FALSE(touchpadFromUdevRecord("E:ID_INPUT_TOUCHPAD=0\n"));
    EXPECT_FALSE(touchpadFromUdevRecord("E:ID_INPUT_TOUCHPAD_INTEGRATION=internal\n"));
    EXPECT_FALSE(touchpadFromUdevRecord(""));
}

// Equal facts must give equal IDs. Moving the same pad to another phys path must change the ID,
// and the ID is never 0 for these facts.
TEST(TouchpadFacts, DeviceIDIsStableAndTellsPadsApart) {
    TouchpadFacts a = pad();
    a.name = "ELAN pad";
    a.phys = "i2c-ELAN0672:00";
    TouchpadFacts b = a;
    EXPECT_EQ(stableDeviceID(a), stableDeviceID(b));
    EXPECT_NE(stableDeviceID(a), 0u);
    b.phys = "usb-0000:00:14.0-1/input0";
    EXPECT_NE(stableDeviceID(a), stableDeviceID(b));
}

// Builds a libevdev description in memory, with no kernel device, to check what evdevFacts reads
// from it.
TEST(TouchpadFacts, ReadFromLibevdevDescription) {
    std::unique_ptr<libevdev, decltype(&libevdev_free)> dev(libevdev_new(), libevdev_free);
    libevdev_set_name(dev.get(), "Synaptics");
    libevdev_set_id_bustype(dev.get(), BUS_I8042);
    libevdev_enable_event_code(dev.get(), EV_KEY, BTN_TOOL_FINGER, nullptr);
    libevdev_enable_property(dev.get(), INPUT_PROP_SEMI_MT);
    // input_absinfo fields are value, minimum, maximum, fuzz, flat and resolution. The slot axis
    // runs 0 to 1, which is why the slot count below is 2.
    input_absinfo x{0, 1472, 5472, 0, 0, 60}, y{0, 1408, 4448, 0, 0, 85}, slot{0, 0, 1, 0, 0, 0};
    libevdev_enable_event_code(dev.get(), EV_ABS, ABS_X, &x);
    libevdev_enable_event_code(dev.get(), EV_ABS, ABS_Y, &y);
    libevdev_enable_event_code(dev.get(), EV_ABS, ABS_MT_SLOT, &slot);
    libevdev_enable_event_code(dev.get(), EV_ABS, ABS_MT_POSITION_X, &x);
    libevdev_enable_event_code(dev.get(), EV_ABS, ABS_MT_POSITION_Y, &y);
    const TouchpadFacts f = evdevFacts(dev.get());
    EXPECT_TRUE(isTouchpad(f));
    EXPECT_TRUE(isBuiltIn(f));
    EXPECT_TRUE(f.propSemiMultitouch);
    EXPECT_FALSE(f.forceFeedback);
    EXPECT_EQ(f.slots, 2);
    // padLayout takes the pointer ranges from ABS_X and ABS_Y here, because they exist.
    const PadLayout layout = padLayout(f);
    EXPECT_EQ(layout.x.minimum, 1472);
    EXPECT_EQ(layout.y.maximum, 4448);
    EXPECT_TRUE(layout.semiMultitouch);
    EXPECT_FALSE(layout.touchButton) << "this pad has no BTN_TOUCH";
    EXPECT_FALSE(layout.pointerFromSlots) << "it has ABS_X and ABS_Y";

    // Adding BTN_TOUCH and removing ABS_X leaves only the slot axes for the pointer. The
    // multitouch x axis was given the same range as ABS_X, so 1472 is still expected.
    libevdev_enable_event_code(dev.get(), EV_KEY, BTN_TOUCH, nullptr);
    libevdev_disable_event_code(dev.get(), EV_ABS, ABS_X);
    const PadLayout slotsOnly = padLayout(evdevFacts(dev.get()));
    EXPECT_TRUE(slotsOnly.touchButton);
    EXPECT_TRUE(slotsOnly.pointerFromSlots);
    EXPECT_EQ(slotsOnly.x.minimum, 1472) << "the slots' range";
}

TEST(EventNodes, OnlyEventNodesByNumberNotByName) {
    sorrelwick::testing::TempDir dir;
    // Only event followed by digits should count, sorted by number, so event2 comes before
    // event10. A bare event, event1x and eventx must all be rejected.
    for (const char* name : {"event10", "event2", "mouse0", "event", "event1x", "eventx", "event0", "mice"})
        dir.write(name, "");
    const std::string at = dir.path().string();
    EXPECT_EQ(eventNodes(at), (std::vector<std::string>{at + "/event0", at + "/event2", at + "/event10"}));
    // A directory that does not exist gives an empty list, not an error.
    EXPECT_TRUE(eventNodes(at + "/missing").empty());
}

} // namespace
