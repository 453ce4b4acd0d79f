// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/SystemVolume.h"
#include "actions/Microphone.h"
#include "platform/fake/FakeAudioHardware.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorrelwick {
namespace {

using P = AudioProperty;
using Prop = FakeAudioHardware::Property;
constexpr AudioDeviceId speakers = 41;
constexpr AudioDeviceId mic = 52;

// setVolume clamps into [0, 1] before writing, so infinity becomes 1 and NaN becomes 0. When the
// main volume is settable, it makes exactly one write, to that property.
TEST(SystemVolume, SetVolumeClampsToUnitRangeAndWritesTheMainVolume) {
    struct Case {
        float in;
        float written;
    };
    const Case cases[] = {{1.5f, 1.0f},
                          {-0.2f, 0.0f},
                          {0.42f, 0.42f},
                          {std::numeric_limits<float>::infinity(), 1.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        FakeAudioHardware audio;
        audio.output = speakers;
        audio.set(speakers, P::virtualMainVolume, {0.5f});
        SystemVolume(audio).setVolume(c.in);
        ASSERT_EQ(audio.writes().size(), 1u) << c.in;
        EXPECT_EQ(audio.writes()[0], (FakeAudioHardware::Write{speakers, P::virtualMainVolume, c.written}))
            << c.in;
    }
}

// If the main volume is missing or not settable, the level goes to channels 1 and 2 separately, so
// a failed write on channel 1 does not stop channel 2.
TEST(SystemVolume, SetVolumeFallsBackToBothChannelsWhenTheMainVolumeFails) {
    struct Case {
        const char* name;
        bool mainPresent;
        bool channel1Fails;
    };
    const Case cases[] = {{"no main volume", false, false},
                          {"main volume not settable", true, false},
                          {"channel 1 fails, channel 2 still written", false, true}};
    for (const auto& c : cases) {
        FakeAudioHardware audio;
        audio.output = speakers;
        if (c.mainPresent) audio.set(speakers, P::virtualMainVolume, {0.5f, /*settable=*/false});
        audio.set(speakers, P::channelVolume1, {0.1f, true, c.channel1Fails});
        audio.set(speakers, P::channelVolume2, {0.1f});
        SystemVolume(audio).setVolume(0.7f);
        EXPECT_EQ(audio.value(speakers, P::channelVolume2), 0.7f) << c.name;
        EXPECT_EQ(audio.value(speakers, P::channelVolume1), c.channel1Fails ? 0.1f : 0.7f) << c.name;
    }
}

// volume returns the main volume when it is readable. Otherwise it returns the mean of whichever
// of channels 1 and 2 are readable: 0.2 and 0.4 give 0.3. When none is readable, it returns no
// value.
TEST(SystemVolume, VolumeReadsTheMainVolumeElseTheMeanOfTheReadableChannels) {
    struct Case {
        const char* name;
        std::optional<Prop> main, channel1, channel2;
        std::optional<float> expected;
    };
    const Case cases[] = {
        {"main volume wins", Prop{0.8f}, Prop{0.2f}, Prop{0.4f}, 0.8f},
        {"both channels", std::nullopt, Prop{0.2f}, Prop{0.4f}, 0.3f},
        {"main present but unreadable", Prop{std::nullopt}, Prop{0.2f}, Prop{0.4f}, 0.3f},
        {"only channel 1", std::nullopt, Prop{0.2f}, std::nullopt, 0.2f},
        {"channel 2 unreadable", std::nullopt, Prop{0.2f}, Prop{std::nullopt}, 0.2f},
        {"only channel 2", std::nullopt, std::nullopt, Prop{0.6f}, 0.6f},
        {"neither", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeAudioHardware audio;
        audio.output = speakers;
        if (c.main) audio.set(speakers, P::virtualMainVolume, *c.main);
        if (c.channel1) audio.set(speakers, P::channelVolume1, *c.channel1);
        if (c.channel2) audio.set(speakers, P::channelVolume2, *c.channel2);
        auto v = SystemVolume(audio).volume();
        ASSERT_EQ(v.has_value(), c.expected.has_value()) << c.name;
        if (v) {
            // EXPECT_FLOAT_EQ, because the mean is computed in float and need not equal 0.3f
            // exactly.
            EXPECT_FLOAT_EQ(*v, *c.expected) << c.name;
        }
    }
}

// isMuted is false both when there is no mute property and when it is unreadable. setMuted(true)
// stores 1.0.
TEST(SystemVolume, MuteFollowsTheFlagAndIsFalseWhenUnreadable) {
    FakeAudioHardware audio;
    audio.output = speakers;
    SystemVolume volume(audio);
    EXPECT_FALSE(volume.isMuted()) << "no mute property";
    audio.set(speakers, P::outputMute, {std::nullopt});
    EXPECT_FALSE(volume.isMuted()) << "unreadable";
    volume.setMuted(true);
    EXPECT_EQ(audio.value(speakers, P::outputMute), 1.0f);
    EXPECT_TRUE(volume.isMuted());
    volume.setMuted(false);
    EXPECT_FALSE(volume.isMuted());
}

// An absent device id and id 0 both count as no output device. volume is empty, isMuted is false,
// and neither setter writes anything.
TEST(SystemVolume, WithoutAnOutputDeviceNothingIsReadOrWritten) {
    for (std::optional<AudioDeviceId> output :
         {std::optional<AudioDeviceId>{}, std::optional<AudioDeviceId>{0}}) {
        FakeAudioHardware audio;
        audio.output = output;
        // Device 0 has every property: a service that forgot the 0 check would use them.
        audio.set(0, P::virtualMainVolume, {0.5f});
        audio.set(0, P::outputMute, {1.0f});
        SystemVolume volume(audio);
        EXPECT_EQ(volume.volume(), std::nullopt);
        EXPECT_FALSE(volume.isMuted());
        volume.setVolume(0.3f);
        volume.setMuted(true);
        EXPECT_TRUE(audio.writes().empty());
    }
}

// microphone is built from audio, which is declared first; the input device is set afterwards in
// the constructor body.
class MicrophoneTest : public ::testing::Test {
protected:
    MicrophoneTest() { audio.input = mic; }
    FakeAudioHardware audio;
    Microphone microphone{audio};
};

// isMuted is true when the flag reads set, or when the volume reads at most 0.001 (0.0005 and
// 0.001 both count). Unreadable or missing properties count as not muted.
TEST_F(MicrophoneTest, IsMutedReadsTheFlagThenTheVolume) {
    struct Case {
        const char* name;
        std::optional<Prop> mute, volume;
        bool expected;
    };
    const Case cases[] = {
        {"flag set", Prop{1.0f}, Prop{0.8f}, true},
        {"flag clear, volume up", Prop{0.0f}, Prop{0.8f}, false},
        {"flag clear, volume silent", Prop{0.0f}, Prop{0.0005f}, true},
        {"only volume at 0.001", std::nullopt, Prop{0.001f}, true},
        {"only volume unreadable", std::nullopt, Prop{std::nullopt}, false},
        {"flag unreadable, no volume", Prop{std::nullopt}, std::nullopt, false},
        {"neither property", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        FakeAudioHardware a;
        a.input = mic;
        if (c.mute) a.set(mic, P::inputMute, *c.mute);
        if (c.volume) a.set(mic, P::inputVolume, *c.volume);
        EXPECT_EQ(Microphone(a).isMuted(), c.expected) << c.name;
    }
}

// toggle returns the new muted state. With a settable flag it flips the flag, and when unmuting it
// raises a volume that reads silent to 0.75.
TEST_F(MicrophoneTest, ToggleWithSettableMuteFlipsTheFlagAndRestoresASilentVolume) {
    audio.set(mic, P::inputMute, {0.0f});
    audio.set(mic, P::inputVolume, {0.0f});
    // Flag clear but volume silent: muted, so the toggle unmutes and brings the level back.
    EXPECT_EQ(microphone.toggle(), false);
    EXPECT_EQ(audio.value(mic, P::inputMute), 0.0f);
    EXPECT_EQ(audio.value(mic, P::inputVolume), 0.75f);

    EXPECT_EQ(microphone.toggle(), true);
    EXPECT_EQ(audio.value(mic, P::inputMute), 1.0f);
    EXPECT_EQ(audio.value(mic, P::inputVolume), 0.75f) << "muting by flag leaves the volume";

    audio.clearWrites();
    EXPECT_EQ(microphone.toggle(), false);
    ASSERT_EQ(audio.writes().size(), 1u) << "an audible volume is not rewritten";
}

// Without a mute flag, muting saves the current level and writes volume 0; unmuting writes the
// saved level back.
TEST_F(MicrophoneTest, ToggleByVolumeRemembersTheLevel) {
    audio.set(mic, P::inputVolume, {0.6f});
    EXPECT_EQ(microphone.toggle(), true);
    EXPECT_EQ(audio.value(mic, P::inputVolume), 0.0f);
    EXPECT_FLOAT_EQ(microphone.savedVolume(), 0.6f);
    EXPECT_EQ(microphone.toggle(), false);
    EXPECT_EQ(audio.value(mic, P::inputVolume), 0.6f);
}

// If the flag is not settable, or writing it fails, the flag stays at 0 and the toggle mutes by
// volume instead.
TEST_F(MicrophoneTest, ToggleFallsBackToTheVolumeWhenTheFlagCannotBeWritten) {
    struct Case {
        const char* name;
        Prop mute;
    };
    const Case cases[] = {{"not settable", {0.0f, false}}, {"write fails", {0.0f, true, true}}};
    for (const auto& c : cases) {
        FakeAudioHardware a;
        a.input = mic;
        a.set(mic, P::inputMute, c.mute);
        a.set(mic, P::inputVolume, {0.4f});
        Microphone m(a);
        EXPECT_EQ(m.toggle(), true) << c.name;
        EXPECT_EQ(a.value(mic, P::inputVolume), 0.0f) << c.name;
        EXPECT_EQ(a.value(mic, P::inputMute), 0.0f) << c.name;
    }
}

// When neither the flag nor the volume can be written, toggle returns no value instead of a state.
TEST_F(MicrophoneTest, ToggleReportsAFailedChangeAsEmpty) {
    struct Case {
        const char* name;
        std::optional<Prop> mute, volume;
    };
    const Case cases[] = {
        {"neither property", std::nullopt, std::nullopt},
        {"volume not settable", std::nullopt, Prop{0.5f, false}},
        {"volume write fails", std::nullopt, Prop{0.5f, true, true}},
        {"flag and volume both fail", Prop{0.0f, true, true}, Prop{0.5f, true, true}},
    };
    for (const auto& c : cases) {
        FakeAudioHardware a;
        a.input = mic;
        if (c.mute) a.set(mic, P::inputMute, *c.mute);
        if (c.volume) a.set(mic, P::inputVolume, *c.volume);
        EXPECT_EQ(Microphone(a).toggle(), std::nullopt) << c.name;
    }
}

// The saved level then stays 0.75, and the next toggle writes that back.
TEST_F(MicrophoneTest, UnmuteByVolumeFromAnUnreadableLevelUsesTheSavedLevel) {
    audio.set(mic, P::inputVolume, {std::nullopt});
    // Unreadable volume counts as not muted: the toggle mutes, writing 0 and keeping 0.75.
    EXPECT_EQ(microphone.toggle(), true);
    EXPECT_FLOAT_EQ(microphone.savedVolume(), 0.75f);
    EXPECT_EQ(microphone.toggle(), false);
    EXPECT_EQ(audio.value(mic, P::inputVolume), 0.75f);
}

// With no input device, or device 0, isMuted and toggle both return no value and nothing is
// written, even though device 0 has its mute flag set.
TEST(Microphone, WithoutAnInputDeviceEverythingIsEmpty) {
    for (std::optional<AudioDeviceId> input :
         {std::optional<AudioDeviceId>{}, std::optional<AudioDeviceId>{0}}) {
        FakeAudioHardware audio;
        audio.input = input;
        audio.set(0, P::inputMute, {1.0f});
        Microphone microphone(audio);
        EXPECT_EQ(microphone.isMuted(), std::nullopt);
        EXPECT_EQ(microphone.toggle(), std::nullopt);
        EXPECT_TRUE(audio.writes().empty());
    }
}

} // namespace
} // namespace sorrelwick
