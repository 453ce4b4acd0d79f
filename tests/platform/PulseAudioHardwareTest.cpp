// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/audio/PulseAudioHardware.h"
#include "LinuxTestSupport.h"
#include "PulseServer.h"
#include "actions/Microphone.h"
#include "actions/SystemVolume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace sorrelwick {
namespace {

using testing::PulseServer;
using testing::TempDir;
using Clock = std::chrono::steady_clock;

constexpr double levelTolerance = 1.0 / 65536 + 1e-6;

/// Every case runs against PulseAudio and against PipeWire's PulseAudio service.
class PulseAudioTest : public ::testing::TestWithParam<PulseServer::Kind> {
protected:
    void SetUp() override {
        if (!PulseServer::installed(GetParam()))
            GTEST_SKIP() << PulseServer::name(GetParam())
                         << " is not installed (scripts/deps.sh installs it)";
        server = std::make_unique<PulseServer>(dir, GetParam());
        if (!server->start()) GTEST_SKIP() << "no private sound server: " << server->problem();
        audio = std::make_unique<PulseAudioHardware>(options());
    }

    PulseAudioHardware::Options options() const {
        return {server->address(), /*connectTimeout=*/0.3, /*operationTimeout=*/0.3,
                /*quietAfterTimeout=*/0.3};
    }

    /// Seconds `call` took.
    template <class F>
    static double timed(F&& call) {
        auto t0 = Clock::now();
        call();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }

    TempDir dir;
    std::unique_ptr<PulseServer> server;
    std::unique_ptr<PulseAudioHardware> audio;
};

TEST_P(PulseAudioTest, DefaultDevicesAreTheDefaultSinkAndSourceWithTheirOwnProperties) {
    auto out = audio->defaultOutputDevice();
    auto in = audio->defaultInputDevice();
    ASSERT_TRUE(out && in);
    EXPECT_NE(*out, 0u);
    EXPECT_NE(*in, 0u);
    EXPECT_NE(*out, *in);
    using P = AudioProperty;
    for (auto p : {P::virtualMainVolume, P::channelVolume1, P::channelVolume2, P::outputMute}) {
        EXPECT_TRUE(audio->hasProperty(*out, p));
        EXPECT_TRUE(audio->isSettable(*out, p));
        EXPECT_FALSE(audio->hasProperty(*in, p));
    }
    for (auto p : {P::inputMute, P::inputVolume}) {
        EXPECT_TRUE(audio->hasProperty(*in, p));
        EXPECT_FALSE(audio->hasProperty(*out, p));
    }
    EXPECT_FALSE(audio->hasProperty(*out + 1000, P::outputMute)) << "a sink that does not exist";
}

TEST_P(PulseAudioTest, SetVolumeReachesTheServerAndReadsBack) {
    SystemVolume volume(*audio);
    struct Case {
        float in, expected;
    };
    const Case cases[] = {{0.5f, 0.5f}, {0.0f, 0.0f},  {1.0f, 1.0f},
                          {1.5f, 1.0f}, {-0.3f, 0.0f}, {0.33f, 0.33f}};
    for (const auto& c : cases) {
        volume.setVolume(c.in);
        auto held = server->sink("testsink");
        ASSERT_TRUE(held) << c.in;
        ASSERT_EQ(held->channels.size(), 2u);
        for (double ch : held->channels)
            EXPECT_NEAR(ch, c.expected, levelTolerance) << c.in;
        auto read = volume.volume();
        ASSERT_TRUE(read) << c.in;
        EXPECT_NEAR(*read, c.expected, levelTolerance) << c.in;
    }
}

TEST_P(PulseAudioTest, MainVolumeIsTheChannelMeanAndWritingItKeepsTheBalance) {
    ASSERT_TRUE(server->setSinkChannels("testsink", {0.8, 0.4}));
    SystemVolume volume(*audio);
    auto read = volume.volume();
    ASSERT_TRUE(read);
    EXPECT_NEAR(*read, 0.6, levelTolerance);

    volume.setVolume(0.3f);
    auto held = server->sink("testsink");
    ASSERT_TRUE(held);
    EXPECT_NEAR(held->channels[0], 0.4, 2 * levelTolerance);
    EXPECT_NEAR(held->channels[1], 0.2, 2 * levelTolerance);

    // From silence there is no balance left to keep: every channel gets the level.
    volume.setVolume(0.0f);
    volume.setVolume(0.5f);
    held = server->sink("testsink");
    ASSERT_TRUE(held);
    EXPECT_NEAR(held->channels[0], 0.5, levelTolerance);
    EXPECT_NEAR(held->channels[1], 0.5, levelTolerance);

    // The two channel properties are the first and second channel, each alone.
    auto out = *audio->defaultOutputDevice();
    EXPECT_TRUE(audio->writeLevel(out, AudioProperty::channelVolume2, 0.25f));
    held = server->sink("testsink");
    EXPECT_NEAR(held->channels[0], 0.5, levelTolerance);
    EXPECT_NEAR(held->channels[1], 0.25, levelTolerance);
    EXPECT_NEAR(*audio->readLevel(out, AudioProperty::channelVolume1), 0.5, levelTolerance);
    EXPECT_NEAR(*audio->readLevel(out, AudioProperty::channelVolume2), 0.25, levelTolerance);
}

TEST_P(PulseAudioTest, ChangesByOthersAndANewDefaultAreSeen) {
    SystemVolume volume(*audio);
    volume.setVolume(0.5f);
    ASSERT_EQ(volume.volume(), 0.5f);

    // Another client changes the level: seen once the server's change event arrives (bounded).
    ASSERT_TRUE(server->setSinkChannels("testsink", {0.8, 0.8}));
    auto deadline = Clock::now() + std::chrono::seconds(20);
    std::optional<float> read;
    while ((read = volume.volume()) && std::fabs(*read - 0.8f) > levelTolerance && Clock::now() < deadline)
        std::this_thread::yield(); // leaves the client's own thread room to take the event
    ASSERT_TRUE(read);
    EXPECT_NEAR(*read, 0.8, levelTolerance);

    // A new default sink: the next writes go there.
    auto before = audio->defaultOutputDevice();
    ASSERT_TRUE(server->addSink("othersink", /*makeDefault=*/true));
    deadline = Clock::now() + std::chrono::seconds(20);
    while (audio->defaultOutputDevice() == before && Clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_NE(audio->defaultOutputDevice(), before) << "the client hears of the new default";
    volume.setVolume(0.25f);
    EXPECT_NEAR(server->sink("othersink")->channels[0], 0.25, levelTolerance);
    EXPECT_NEAR(server->sink("testsink")->channels[0], 0.8, levelTolerance);
}

// A connection open while a device came can be told the old default for as long as it lasts
// (seen with PipeWire): once devices settle, the next call connects anew and asks again.
TEST_P(PulseAudioTest, OnceDevicesSettleAfterOneCameTheClientConnectsAnew) {
    testing::ManualClock clock;
    auto o = options();
    o.clock = clock.function();
    PulseAudioHardware watched(o);
    SystemVolume volume(watched);
    ASSERT_TRUE(volume.volume());
    const auto first = server->clients("Sorrelwick");
    ASSERT_EQ(first.size(), 1u);

    ASSERT_TRUE(server->addSink("othersink", /*makeDefault=*/false));
    for (int call = 0; call < 20; ++call)
        ASSERT_TRUE(volume.volume());
    EXPECT_EQ(server->clients("Sorrelwick"), first) << "no new connection before devices settle";

    // The server's event reaches the client in its own time: move the clock until it is heard.
    auto deadline = Clock::now() + std::chrono::seconds(10);
    std::vector<std::uint32_t> now = first;
    while (!(now.size() == 1 && now != first) && Clock::now() < deadline) {
        clock.advance(1.0);
        ASSERT_TRUE(volume.volume());
        now = server->clients("Sorrelwick");
    }
    EXPECT_TRUE(now.size() == 1 && now != first) << "the old connection gives way to a fresh one";
    volume.setVolume(0.3f);
    EXPECT_NEAR(server->sink("testsink")->channels[0], 0.3, levelTolerance) << "the default is still used";
}

TEST_P(PulseAudioTest, LouderThanFullIsReportedAsFull) {
    ASSERT_TRUE(server->setSinkChannels("testsink", {1.5, 1.5}));
    EXPECT_EQ(SystemVolume(*audio).volume(), 1.0f);
}

TEST_P(PulseAudioTest, OutputMuteReachesTheServer) {
    SystemVolume volume(*audio);
    for (bool muted : {true, false, true}) {
        volume.setMuted(muted);
        auto held = server->sink("testsink");
        ASSERT_TRUE(held);
        EXPECT_EQ(held->muted, muted);
        EXPECT_EQ(volume.isMuted(), muted);
    }
}

TEST_P(PulseAudioTest, MicrophoneTogglesTheSourceMute) {
    Microphone microphone(*audio);
    EXPECT_EQ(microphone.isMuted(), false);
    EXPECT_EQ(microphone.toggle(), true);
    EXPECT_TRUE(server->source("testsrc")->muted);
    EXPECT_EQ(microphone.isMuted(), true);
    EXPECT_EQ(microphone.toggle(), false);
    EXPECT_FALSE(server->source("testsrc")->muted);
    EXPECT_FALSE(server->sink("testsink")->muted) << "the output is left alone";
}

TEST_P(PulseAudioTest, AKilledServerAnswersNoDeviceAtOnceAndANewOneIsPickedUp) {
    SystemVolume volume(*audio);
    Microphone microphone(*audio);
    ASSERT_TRUE(volume.volume());

    server->kill();
    // The client notices the closed socket on its own thread; until then it may answer from
    // what it last heard. Bounded.
    auto deadline = Clock::now() + std::chrono::seconds(2);
    while (volume.volume() && Clock::now() < deadline)
        std::this_thread::yield();
    double slowest = 0;
    for (int round = 0; round < 3; ++round) {
        slowest = std::max(slowest, timed([&] { EXPECT_EQ(volume.volume(), std::nullopt); }));
        slowest = std::max(slowest, timed([&] { volume.setVolume(0.4f); }));
        slowest = std::max(slowest, timed([&] { EXPECT_FALSE(volume.isMuted()); }));
        slowest = std::max(slowest, timed([&] { EXPECT_EQ(microphone.toggle(), std::nullopt); }));
    }
    // Bounded by the time-out, with room for a busy machine; the cost itself is a benchmark's.
    EXPECT_LT(slowest, options().connectTimeout + 5);

    ASSERT_TRUE(server->start()) << server->problem();
    volume.setVolume(0.2f);
    auto read = volume.volume();
    ASSERT_TRUE(read) << "the restarted server is used by the same client";
    EXPECT_NEAR(*read, 0.2, levelTolerance);
    EXPECT_EQ(microphone.toggle(), true);
}

TEST_P(PulseAudioTest, AStalledServerCostsAtMostTheTimeOutAndIsUsedAgainWhenItWakes) {
    SystemVolume volume(*audio);
    ASSERT_TRUE(volume.volume());

    server->pause();
    // Reads may answer from what the server last said; the write has to wait, but no longer
    // than the time-out.
    double first = timed([&] { volume.setVolume(0.5f); });
    EXPECT_GE(first, options().operationTimeout * 0.9);
    EXPECT_LT(first, options().operationTimeout + 5);
    // Right after a time-out the next frames of a slide answer at once instead of waiting again:
    // twenty calls that each waited would take twenty time-outs.
    double next = 0;
    for (int frame = 0; frame < 10; ++frame) {
        next += timed([&] { volume.setVolume(0.6f); });
        next += timed([&] { EXPECT_EQ(volume.volume(), std::nullopt); });
    }
    EXPECT_LT(next, 10 * options().operationTimeout);
    server->resume();

    // Bounded: the woken server serves the next connection.
    std::optional<float> read;
    auto deadline = Clock::now() + std::chrono::seconds(3);
    while (!read && Clock::now() < deadline)
        read = volume.volume();
    EXPECT_TRUE(read);
}

TEST_P(PulseAudioTest, TheFirstCallAfterConnectingDoesNotWaitForTheRequestTimeOut) {
    // Every request is allowed 30 s: a call that returns well before has been woken by the answer.
    constexpr double patient = 30, longBeforeTheTimeOut = 10;
    PulseAudioHardware fresh({server->address(), patient, patient});
    SystemVolume volume(fresh);
    double first = timed([&] { EXPECT_TRUE(volume.volume()); });
    EXPECT_LT(first, longBeforeTheTimeOut);

    // And after the server restarts, on the same client.
    server->kill();
    ASSERT_TRUE(server->start()) << server->problem();
    double slowest = 0;
    std::optional<float> read;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!read && Clock::now() < deadline)
        slowest = std::max(slowest, timed([&] { read = volume.volume(); }));
    EXPECT_TRUE(read) << "the restarted server is used";
    EXPECT_LT(slowest, longBeforeTheTimeOut);
}

TEST_P(PulseAudioTest, AfterAStallTheServerIsLeftAloneForTheQuietSpellThenUsedAgain) {
    testing::ManualClock clock;
    auto o = options();
    o.connectTimeout = 5; // the woken server may be slow to greet on a busy machine
    o.quietAfterTimeout = 2;
    o.clock = clock.function();
    PulseAudioHardware stalled(o);
    SystemVolume volume(stalled);
    ASSERT_TRUE(volume.volume());

    server->pause();
    volume.setVolume(0.5f);
    server->resume();
    clock.advance(1.9);
    EXPECT_EQ(volume.volume(), std::nullopt) << "still within the quiet spell, though the server is back";
    clock.advance(0.1);
    EXPECT_TRUE(volume.volume()) << "asked again after the quiet spell";
}

INSTANTIATE_TEST_SUITE_P(Servers, PulseAudioTest,
                         ::testing::Values(PulseServer::Kind::pulseaudio, PulseServer::Kind::pipewire),
                         [](const auto& info) { return std::string(PulseServer::name(info.param)); });

TEST(PulseAudioNoServer, EveryCallAnswersNoDeviceAtOnce) {
    TempDir dir;
    ::setenv("PULSE_COOKIE", (dir.path() / "cookie").c_str(), 1);
    // Time-outs of a minute: calls that end well inside one did not wait for any.
    PulseAudioHardware audio({"unix:" + (dir.path() / "nothing-here").string(), 60, 60, 60});
    SystemVolume volume(audio);
    Microphone microphone(audio);
    auto t0 = Clock::now();
    EXPECT_EQ(volume.volume(), std::nullopt);
    volume.setVolume(0.5f);
    volume.setMuted(true);
    EXPECT_FALSE(volume.isMuted());
    EXPECT_EQ(microphone.isMuted(), std::nullopt);
    EXPECT_EQ(microphone.toggle(), std::nullopt);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 30);
}

TEST_P(PulseAudioTest, EveryVolumeStepOfALongSlideLands) {
    // The cost of each step is bench/AudioSlideBench's; here every step must reach the server.
    SystemVolume volume(*audio);
    constexpr int calls = 2000;
    for (int i = 0; i < calls; ++i) {
        float level = static_cast<float>(i % 100) / 100.0f;
        volume.setVolume(level);
        auto read = volume.volume();
        ASSERT_TRUE(read) << "step " << i;
        ASSERT_NEAR(*read, level, levelTolerance) << "step " << i;
    }
    auto held = server->sink("testsink");
    ASSERT_TRUE(held);
    for (double channel : held->channels)
        EXPECT_NEAR(channel, 0.99, levelTolerance);
}

} // namespace
} // namespace sorrelwick
