// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/Probe.h"

#include "Lines.h"
#include "actions/DisplayBrightness.h"
#include "actions/Microphone.h"
#include "actions/Permissions.h"
#include "actions/SystemVolume.h"
#include "engine/FakeModule.h"
#include "engine/MultitouchSource.h"
#include "platform/fake/FakeAccessibilityTrust.h"
#include "platform/fake/FakeAudioHardware.h"
#include "platform/fake/FakeDisplayHardware.h"
#include "platform/fake/FakeHelpPageOpener.h"
#include "platform/fake/RelayAudioHardware.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace sorrelwick;

namespace {

// Two distinct device ids, so a case can make one the output device and the other the input device
// without the two sharing a property.
constexpr AudioDeviceId speaker = 3, mic = 4;

/// The probe over fakes: a fake touch module, sound devices, displays and trust a case lays out.
struct ProbeRig {
    FakeModule module;
    // Left empty until run() builds it, so each run can open the fake module or a path the case
    // chooses; emplace destroys any earlier source first.
    std::optional<MultitouchSource> touch;
    FakeAudioHardware audio;
    FakeDisplayHardware displays;
    FakeAccessibilityTrust trust;
    FakeHelpPageOpener opener;
    // These wrap the fakes declared above; members are built in declaration order, so each fake
    // exists before the object that holds it.
    SystemVolume volume{audio};
    Microphone microphone{audio};
    DisplayBrightness brightness{displays};
    Permissions permissions{trust, opener};
    // Every wait length the probe asks for, in order; a plain run asks for one wait of 1.5 s.
    std::vector<double> waits;
    // Runs inside the probe's wait, where a real run would let the main loop deliver frames, so a
    // case can push frames into the module at that point.
    std::function<void()> duringWait;

    // An empty modulePath means the fake module's own path; a non-null otherMicrophone takes the
    // place of the rig's microphone in the ports, and the report comes back split into lines.
    std::vector<std::string> run(const std::string& modulePath = {}, Microphone* otherMicrophone = nullptr) {
        touch.emplace(modulePath.empty() ? module.path : modulePath);
        std::ostringstream out;
        // The last port is the wait: the probe hands it the seconds to wait, and the rig records
        // them instead of sleeping.
        Probe::run(Probe::Ports{*touch, volume, brightness, permissions,
                                otherMicrophone ? *otherMicrophone : microphone,
                                [this](double seconds) {
                                    // The length is recorded before duringWait runs, so it is
                                    // logged even if the hook pushes nothing.
                                    waits.push_back(seconds);
                                    if (duringWait) duringWait();
                                }},
                   out);
        return lines(out.str());
    }
};

/// Sound devices whose mute flag changes once and then no more.
struct SecondFlagWriteFails final : RelayAudioHardware {
    using RelayAudioHardware::RelayAudioHardware;
    // The && short-circuits: the first call makes flagWrites 1 and goes on to
    // RelayAudioHardware::writeFlag, while the second makes it 2 and returns false without
    // reaching the relay. A microphone toggled through this can therefore change once but never
    // change back.
    bool writeFlag(AudioDeviceId d, AudioProperty p, std::uint32_t f) override {
        return ++flagWrites == 1 && RelayAudioHardware::writeFlag(d, p, f);
    }
    int flagWrites = 0;
};

// A single contact with identifier 1 in the touching state at (x, y); value-initialisation leaves
// every other field zero.
MTTouch touchAt(float x, float y) {
    MTTouch t{};
    t.identifier = 1;
    t.state = MTTouchStateTouching;
    t.x = x;
    t.y = y;
    return t;
}

} // namespace

// With no devices, no audio, no displays and no trust, every line falls back to its n/a, none,
// false or zero form, and the fake module still loads.
TEST(Probe, AMachineWithNothingReportsEveryPieceMissing) {
    ProbeRig rig;
    EXPECT_EQ(rig.run(),
              (std::vector<std::string>{
                  "MultitouchSupport loaded: true",
                  "Trackpad: not found \u2014 devices=0 builtIn=false id=0",
                  "Volume: n/a  muted=false",
                  "Built-in display: none  brightness=n/a",
                  "Accessibility: false",
                  "Microphone: muted=n/a  can mute=false  restored=true",
                  "Frames received in 1.5s: 0 (0 is normal if nobody touched the pad)",
                  "Palm contacts left out in 1.5s: 0 (palms, resting thumbs, touches while typing)",
              }));
    // The probe waits exactly once, for the 1.5 s that the frame and palm lines name.
    EXPECT_EQ(rig.waits, std::vector<double>{1.5});
}

// Loading fails, so the trackpad line reports no devices and no frames can arrive; the count of
// eight lines stays the same.
TEST(Probe, AModuleThatCannotBeOpenedIsReportedAsNotLoaded) {
    ProbeRig rig;
    const auto out = rig.run("/nonexistent/libsorrelwick-multitouch.so");
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[0], "MultitouchSupport loaded: false");
    EXPECT_EQ(out[1], "Trackpad: not found \u2014 devices=0 builtIn=false id=0");
    EXPECT_EQ(out[6], "Frames received in 1.5s: 0 (0 is normal if nobody touched the pad)");
}

// Two devices are added and only the second is built-in, so the report gives devices=2 and the
// built-in id 4242 rather than the first device's id.
TEST(Probe, CountsTheFramesThatArriveWhileTheMainLoopRunsThenStopsTheSource) {
    ProbeRig rig;
    rig.module.addDevice(900, false, 0);
    rig.module.addDevice(4242, true, 0);
    // Pushed during the wait: five one-contact frames plus one empty frame, which makes the count
    // of 6 checked below.
    rig.duringWait = [&] {
        const MTTouch t = touchAt(0.5f, 0.5f);
        for (int i = 0; i < 5; ++i)
            rig.module.push(1, &t, 1, 0.01 * i);
        rig.module.push(1, nullptr, 0, 0.06); // an empty frame counts too
    };
    const auto out = rig.run();
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[1], "Trackpad: found \u2014 devices=2 builtIn=true id=4242");
    EXPECT_EQ(out[6], "Frames received in 1.5s: 6 (0 is normal if nobody touched the pad)");
    EXPECT_FALSE(rig.module.isStarted(1)) << "the source is stopped after the count";
    EXPECT_TRUE(rig.touch->onFrame) << "the counting handler stays set";
}

// One parameter row: setUp lays out the fakes and expected holds the report lines at indices 2 to
// 5.
struct DeviceCase {
    const char* name;
    std::function<void(ProbeRig&)> setUp;
    std::vector<std::string> expected; // lines 3 to 6
    // Lets gtest print a failing row by its name instead of as raw bytes.
    friend void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }
};

class ProbeDevices : public testing::TestWithParam<DeviceCase> {};

TEST_P(ProbeDevices, ReportLinesThreeToSix) {
    ProbeRig rig;
    GetParam().setUp(rig);
    const auto out = rig.run();
    ASSERT_EQ(out.size(), 8u);
    // begin()+2 to begin()+6 is a half-open range, so it takes indices 2, 3, 4 and 5.
    EXPECT_EQ(std::vector<std::string>(out.begin() + 2, out.begin() + 6), GetParam().expected);
}

// The last argument turns each row's name into the test-name suffix, so names must stay plain
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeDevices,
    testing::Values(
        DeviceCase{"soundDisplayAndTrust",
                   [](ProbeRig& r) {
                       // The volume 0.3 prints as 0.30, and a mute value of 1.0 prints as
                       // muted=true.
                       r.audio.output = speaker;
                       r.audio.set(speaker, AudioProperty::virtualMainVolume, {0.3f});
                       r.audio.set(speaker, AudioProperty::outputMute, {1.0f});
                       // The built-in display comes second yet is the one reported, and its 0.456
                       // prints rounded to two places as 0.46.
                       r.displays.displays = {{2, false, 0.9f}, {7, true, 0.456f}};
                       r.trust.trusted = true;
                   },
                   {"Volume: 0.30  muted=true", "Built-in display: 7  brightness=0.46", "Accessibility: true",
                    "Microphone: muted=n/a  can mute=false  restored=true"}},
        DeviceCase{"displayWithoutBrightness",
                   [](ProbeRig& r) {
                       // The display is found, but without a getter its brightness still prints
                       // n/a.
                       r.displays.displays = {{7, true, 0.5f}};
                       r.displays.hasGetter = false;
                   },
                   {"Volume: n/a  muted=false", "Built-in display: 7  brightness=n/a", "Accessibility: false",
                    "Microphone: muted=n/a  can mute=false  restored=true"}},
        DeviceCase{"microphoneThatCanOnlyBeRead",
                   [](ProbeRig& r) {
                       r.audio.input = mic;
                       // The false second field leaves the flag readable but not writable, so the
                       // muted state prints while can mute stays false.
                       r.audio.set(mic, AudioProperty::inputMute, {1.0f, false});
                   },
                   {"Volume: n/a  muted=false", "Built-in display: none  brightness=n/a",
                    "Accessibility: false", "Microphone: muted=true  can mute=false  restored=true"}},
        DeviceCase{"microphoneWhoseStateCannotBeRead",
                   [](ProbeRig& r) {
                       r.audio.input = mic;
                       // An unreadable value prints muted=false, not n/a; n/a appears only when
                       // there is no input device.
                       r.audio.set(mic, AudioProperty::inputMute, {std::nullopt, false});
                   },
                   {"Volume: n/a  muted=false", "Built-in display: none  brightness=n/a",
                    "Accessibility: false", "Microphone: muted=false  can mute=false  restored=true"}}),
    [](const testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

// Runs once starting unmuted and once starting muted; each time the probe must write the opposite
// value and then the start value back.
TEST(Probe, AMutableMicrophoneIsToggledTwiceAndLeftAsItWas) {
    for (const float start : {0.0f, 1.0f}) {
        ProbeRig rig;
        rig.audio.input = mic;
        rig.audio.set(mic, AudioProperty::inputMute, {start});
        const auto out = rig.run();
        ASSERT_EQ(out.size(), 8u);
        EXPECT_EQ(out[5], std::string("Microphone: muted=") + (start != 0 ? "true" : "false") +
                              "  can mute=true  restored=true");
        // The fake must end holding the start value, so the report's restored=true matches the
        // hardware.
        EXPECT_EQ(rig.audio.value(mic, AudioProperty::inputMute), start);
        ASSERT_EQ(rig.audio.writes().size(), 2u) << "toggled there and back";
        EXPECT_EQ(rig.audio.writes()[0].value, 1.0f - start);
        EXPECT_EQ(rig.audio.writes()[1].value, start);
    }
}

// The microphone handed to the probe writes through SecondFlagWriteFails, so the first toggle goes
// through and the return write fails, giving restored=false.
TEST(Probe, AMicrophoneThatDoesNotComeBackIsReportedNotRestored) {
    ProbeRig rig;
    rig.audio.input = mic;
    rig.audio.set(mic, AudioProperty::inputMute, {0.0f});
    // Built over rig.audio, which holds the unmuted start state set just above.
    SecondFlagWriteFails failing(rig.audio);
    Microphone microphone(failing);
    const auto out = rig.run({}, &microphone);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[5], "Microphone: muted=false  can mute=true  restored=false");
}
