// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileAccess.h"
#include "TempDir.h"
#include "actions/DisplayBrightness.h"
#include "actions/KeyboardBacklight.h"
#include "platform/linux/display/LinuxKeyboardLight.h"
#include "platform/linux/display/SysfsDisplayHardware.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <tuple>

namespace sorrelwick {
namespace {

using testing::ObeyFileModes;
using testing::TempDir;

/// Records the brightness calls that would go to the login session.
class RecordingLogind final : public LogindSession {
public:
    // One recorded setBrightness call; the defaulted == lets whole call lists be compared.
    struct Call {
        std::string subsystem, name;
        std::uint32_t value;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    // Returned by every setBrightness; tests set it to false to make the login session refuse.
    bool succeeds = true;

    bool setBrightness(const std::string& subsystem, const std::string& name, std::uint32_t value) override {
        calls.push_back({subsystem, name, value});
        return succeeds;
    }
};

// max stays unset to act as a daemon that does not answer. Every write is recorded and also
// becomes the value read back.
class FakeUPower final : public UPowerKeyboardLight {
public:
    std::optional<std::int32_t> max;
    std::int32_t value = 0;
    std::vector<std::int32_t> writes;

    std::optional<std::int32_t> maxBrightness() override { return max; }
    std::optional<std::int32_t> brightness() override { return value; }
    bool setBrightness(std::int32_t v) override {
        writes.push_back(v);
        value = v;
        return true;
    }
};

// Reads the whole file as text, so trailing newlines are compared exactly.
std::string contents(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// A backlight or LED folder: name, type, max_brightness text, brightness text.
struct Device {
    std::string name, type, max, brightness;
};

// Builds dir/class/<cls>/<name>/ for each device. An empty type or max leaves that file out, while
// brightness is always written. The class folder is created even with no devices, which is how "no
// backlights" differs from the empty folder at the end of the first test.
void lay(const TempDir& dir, const std::string& cls, const std::vector<Device>& devices) {
    std::filesystem::create_directories(dir.path() / "class" / cls);
    for (const auto& d : devices) {
        auto folder = std::filesystem::path("class") / cls / d.name;
        if (!d.type.empty()) dir.write(folder / "type", d.type + "\n");
        if (!d.max.empty()) dir.write(folder / "max_brightness", d.max);
        dir.write(folder / "brightness", d.brightness);
    }
}

/// True when this thread really cannot open `path` for writing.
bool unwritable(const std::filesystem::path& path) {
    // Actually tries to open the file, because permission bits alone do not tell what root may
    // write.
    int fd = ::open(path.c_str(), O_WRONLY);
    if (fd >= 0) ::close(fd);
    return fd < 0;
}

// Choice order is firmware, then platform, then raw, then name order within a type. A device whose
// max_brightness is missing, zero or unparsable is skipped.
TEST(SysfsDisplayHardware, PrefersFirmwareThenPlatformThenRawAndSkipsUnusableMaximums) {
    struct Case {
        const char* name;
        std::vector<Device> devices;
        std::optional<std::string> chosen;
    };
    // "12x" has trailing characters, "-5" is negative, " " is blank and the 23 digits overflow.
    // "50\n" is accepted despite its trailing newline.
    const Case cases[] = {
        {"firmware wins over names before it",
         {{"acpi_video0", "firmware", "15", "3"},
          {"amdgpu_bl0", "raw", "255", "9"},
          {"a_platform", "platform", "7", "1"}},
         "acpi_video0"},
        {"platform over raw",
         {{"a_raw", "raw", "255", "1"}, {"z_platform", "platform", "100", "1"}},
         "z_platform"},
        {"by name within a type",
         {{"intel_backlight", "raw", "1000", "1"}, {"b_raw", "raw", "10", "1"}},
         "b_raw"},
        {"max 0 ignored",
         {{"acpi_video0", "firmware", "0", "0"}, {"intel_backlight", "raw", "937", "1"}},
         "intel_backlight"},
        {"garbage max ignored",
         {{"g1", "firmware", "abc", "1"},
          {"g2", "firmware", "12x", "1"},
          {"g3", "firmware", "-5", "1"},
          {"g4", "firmware", " ", "1"},
          {"g5", "firmware", "99999999999999999999999", "1"},
          {"ok", "raw", "50\n", "1"}},
         "ok"},
        {"missing max ignored", {{"nomax", "firmware", "", "1"}}, std::nullopt},
        {"no backlights", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        TempDir dir;
        lay(dir, "backlight", c.devices);
        RecordingLogind logind;
        SysfsDisplayHardware hw(dir.path(), logind);
        auto chosen = hw.backlight();
        EXPECT_EQ(chosen ? std::optional<std::string>(chosen->name) : std::nullopt, c.chosen) << c.name;
        DisplayBrightness display(hw);
        // A built-in display is reported exactly when a backlight was chosen.
        EXPECT_EQ(display.builtInDisplay().has_value(), c.chosen.has_value()) << c.name;
    }
    TempDir empty; // no class/backlight folder at all
    RecordingLogind logind;
    SysfsDisplayHardware hw(empty.path(), logind);
    EXPECT_EQ(DisplayBrightness(hw).brightness(), std::nullopt);
}

TEST(SysfsDisplayHardware, ReadsAndWritesTheLevelAsAFractionOfTheMaximum) {
    TempDir dir;
    lay(dir, "backlight", {{"intel_backlight", "raw", "400\n", "100\n"}});
    RecordingLogind logind;
    SysfsDisplayHardware hw(dir.path(), logind);
    DisplayBrightness display(hw);
    // 100 of a 400 maximum is 0.25.
    EXPECT_EQ(display.brightness(), 0.25f);

    auto file = dir.path() / "class/backlight/intel_backlight/brightness";
    struct Case {
        float level;
        const char* written;
    };
    // 0.5 × 400 = 200. 1.2 is clamped to 400 and -1 to 0. 0.3333 × 400 = 133.32 becomes 133. Each
    // value is written with a trailing newline.
    const Case cases[] = {{0.5f, "200\n"}, {1.2f, "400\n"}, {-1.0f, "0\n"}, {0.3333f, "133\n"}};
    for (const auto& c : cases) {
        display.setBrightness(c.level);
        EXPECT_EQ(contents(file), c.written) << c.level;
    }
    // This process could write the file, so the login session was never used.
    EXPECT_TRUE(logind.calls.empty());

    dir.write("class/backlight/intel_backlight/brightness", "junk");
    EXPECT_EQ(display.brightness(), std::nullopt) << "an unreadable level is none, not 0";
}

TEST(SysfsDisplayHardware, AFileThisProcessCannotWriteGoesThroughTheLoginSession) {
    TempDir dir;
    lay(dir, "backlight", {{"intel_backlight", "raw", "1000", "300"}});
    auto file = dir.path() / "class/backlight/intel_backlight/brightness";
    ::chmod(file.c_str(), 0444);
    RecordingLogind logind;
    SysfsDisplayHardware hw(dir.path(), logind);
    DisplayBrightness display(hw);

    ObeyFileModes asAUser; // as root a 0444 file is still writable; drop that privilege here
    ASSERT_TRUE(unwritable(file));
    display.setBrightness(0.75f);
    // 0.75 × 1000 = 750 is sent through the session with the sysfs class and device name. The file
    // keeps its old "300", which has no newline.
    EXPECT_EQ(logind.calls, (std::vector<RecordingLogind::Call>{{"backlight", "intel_backlight", 750}}));
    EXPECT_EQ(contents(file), "300");
    // 300 of 1000 is 0.3.
    EXPECT_EQ(display.brightness(), 0.3f) << "reading needs no write access";

    logind.succeeds = false;
    float level = 0;
    // A refused session write is reported as a nonzero result. An id other than `panel` is
    // rejected with -1.
    EXPECT_NE(hw.setBrightness(SysfsDisplayHardware::panel, 0.1f), 0);
    EXPECT_EQ(hw.getBrightness(SysfsDisplayHardware::panel + 1, level), -1) << "only the panel is known";
}

// The backlight is looked up when it is used, not when the adapter is built.
TEST(SysfsDisplayHardware, ABacklightThatAppearsLaterIsUsed) {
    TempDir dir;
    RecordingLogind logind;
    SysfsDisplayHardware hw(dir.path(), logind);
    DisplayBrightness display(hw);
    EXPECT_EQ(display.brightness(), std::nullopt);
    lay(dir, "backlight", {{"intel_backlight", "raw", "10", "5"}});
    EXPECT_EQ(display.brightness(), 0.5f);
}

// Of the three LEDs only tpacpi is a usable keyboard light here: capslock is passed over and dell
// has max 0. Its 60 of 100 reads as 0.6.
TEST(LinuxKeyboardLight, FindsKeyboardLedsAndTogglesThroughTheFile) {
    TempDir dir;
    lay(dir, "leds",
        {{"input3::capslock", "", "1", "0"},
         {"tpacpi::kbd_backlight", "", "100", "60"},
         {"dell::kbd_backlight", "", "0", "0"}}); // max 0: not a usable light
    RecordingLogind logind;
    LinuxKeyboardLight client(dir.path(), logind, nullptr);
    KeyboardBacklight light(client);
    ASSERT_TRUE(light.isAvailable());
    EXPECT_EQ(light.brightness(), 0.6f);

    auto file = dir.path() / "class/leds/tpacpi::kbd_backlight/brightness";
    // Toggling a lit light writes 0 and returns 0. The next toggle restores the remembered 0.6,
    // which is 60 on this LED.
    EXPECT_FLOAT_EQ(light.toggle(), 0.0f);
    EXPECT_EQ(contents(file), "0\n");
    EXPECT_FLOAT_EQ(light.toggle(), 0.6f);
    EXPECT_EQ(contents(file), "60\n");
    EXPECT_TRUE(logind.calls.empty());
    light.keepOn(true); // not offered on Linux: nothing happens, nothing breaks
}

TEST(LinuxKeyboardLight, AnyLevelAboveZeroLightsAtLeastTheFirstStep) {
    struct Case {
        std::uint64_t max;
        float level;
        std::uint64_t step;
    };
    // A level is scaled by max and rounded half up, except that any level above zero gives at
    // least step 1. For max 2, 0.74 gives 1.48 → 1 and 0.75 gives 1.5 → 2. For max 3, 0.16 gives
    // 0.48, which is raised to 1. For max 100, 0.001 gives 1.
    const Case cases[] = {
        {1, 0.0f, 0},  {1, 0.01f, 1}, {1, 0.25f, 1}, {1, 0.49f, 1},    {1, 0.5f, 1},
        {1, 1.0f, 1},  {2, 0.0f, 0},  {2, 0.1f, 1},  {2, 0.25f, 1},    {2, 0.74f, 1},
        {2, 0.75f, 2}, {2, 1.0f, 2},  {3, 0.0f, 0},  {3, 0.1f, 1},     {3, 0.16f, 1},
        {3, 0.5f, 2},  {3, 0.84f, 3}, {3, 1.0f, 3},  {100, 0.001f, 1}, {100, 0.6f, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "max " << c.max << ", level " << c.level);
        TempDir dir;
        lay(dir, "leds", {{"kb::kbd_backlight", "", std::to_string(c.max), "0"}});
        RecordingLogind logind;
        FakeUPower upower;
        // The daemon gets the same maximum, so both paths must produce the same step.
        upower.max = static_cast<std::int32_t>(c.max);
        LinuxKeyboardLight client(dir.path(), logind, nullptr);
        KeyboardBacklight light(client);
        light.setBrightness(c.level);
        EXPECT_EQ(contents(dir.path() / "class/leds/kb::kbd_backlight/brightness"),
                  std::to_string(c.step) + "\n");

        // With no class/leds folder at all, the client falls back to the daemon.
        TempDir noLeds;
        LinuxKeyboardLight daemonClient(noLeds.path(), logind, &upower);
        KeyboardBacklight daemonLight(daemonClient);
        daemonLight.setBrightness(c.level);
        EXPECT_EQ(upower.writes, std::vector<std::int32_t>{static_cast<std::int32_t>(c.step)});
    }
}

TEST(LinuxKeyboardLight, AOneStepLightLastLitDimComesBackOn) {
    TempDir dir;
    lay(dir, "leds", {{"kb::kbd_backlight", "", "1", "0"}});
    auto file = dir.path() / "class/leds/kb::kbd_backlight/brightness";
    RecordingLogind logind;
    LinuxKeyboardLight client(dir.path(), logind, nullptr);
    KeyboardBacklight light(client);
    light.setBrightness(0.3f); // remembered as the last lit level
    // Something else has turned the light off behind the adapter's back.
    dir.write("class/leds/kb::kbd_backlight/brightness", "0\n");
    // The toggle returns the remembered 0.3 but writes step 1, the lowest lit step, and the file
    // then reads back as 1 of 1, which is 1.0.
    EXPECT_FLOAT_EQ(light.toggle(), 0.3f);
    EXPECT_EQ(contents(file), "1\n") << "reported on, so it must be lit";
    EXPECT_EQ(light.brightness(), 1.0f);
}

TEST(LinuxKeyboardLight, AnUnwritableLedGoesThroughTheLoginSession) {
    TempDir dir;
    lay(dir, "leds", {{"asus::kbd_backlight", "", "3", "0"}});
    auto file = dir.path() / "class/leds/asus::kbd_backlight/brightness";
    ::chmod(file.c_str(), 0444);
    RecordingLogind logind;
    LinuxKeyboardLight client(dir.path(), logind, nullptr);
    KeyboardBacklight light(client);

    ObeyFileModes asAUser;
    ASSERT_TRUE(unwritable(file));
    // With no remembered level, toggling on gives 0.5. On max 3 that is 1.5, rounded to 2, and it
    // goes through the session under the "leds" class.
    EXPECT_FLOAT_EQ(light.toggle(), 0.5f); // dark at start
    EXPECT_EQ(logind.calls, (std::vector<RecordingLogind::Call>{{"leds", "asus::kbd_backlight", 2}}));
}

TEST(LinuxKeyboardLight, FallsBackToThePowerDaemonThenToNothing) {
    struct Case {
        const char* name;
        std::optional<std::int32_t> max;
        bool hasDaemon;
        bool available;
    };
    const Case cases[] = {
        {"daemon with a light", 5, true, true},
        {"daemon without a light", 0, true, false},
        {"daemon not answering", std::nullopt, true, false},
        {"no daemon", 5, false, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // numlock is not a keyboard light and the kbd_backlight has an unparsable max, so sysfs
        // offers nothing and only the daemon can supply a light.
        lay(dir, "leds", {{"input3::numlock", "", "1", "0"}, {"xyz::kbd_backlight", "", "garbage", "0"}});
        RecordingLogind logind;
        FakeUPower upower;
        upower.max = c.max;
        // Value 1 of max 5 reads as 0.2, and setting 0.6 writes 0.6 × 5 = 3.
        upower.value = 1;
        LinuxKeyboardLight client(dir.path(), logind, c.hasDaemon ? &upower : nullptr);
        KeyboardBacklight light(client);
        EXPECT_EQ(light.isAvailable(), c.available) << c.name;
        if (!c.available) continue;
        EXPECT_FLOAT_EQ(*light.brightness(), 0.2f) << c.name;
        light.setBrightness(0.6f);
        EXPECT_EQ(upower.writes, std::vector<std::int32_t>{3}) << c.name;
    }
}

} // namespace
} // namespace sorrelwick
