// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/input/LinuxKeyCodes.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <iterator>
#include <set>

namespace sorrelwick {
namespace {

// A kernel key name with the value the kernel's header gives it; a wrong name does not compile.
#define KERNEL_KEY(name) #name, name

// Every key of the ANSI, ISO and JIS boards (by its virtual key code) against the kernel's name
// for the key at the same place on a PC board.
struct Expected {
    std::uint16_t keyCode;
    const char* linuxName;
    int linuxCode;
};
const Expected expected[] = {
    // Letters
    {0, KERNEL_KEY(KEY_A)},
    {11, KERNEL_KEY(KEY_B)},
    {8, KERNEL_KEY(KEY_C)},
    {2, KERNEL_KEY(KEY_D)},
    {14, KERNEL_KEY(KEY_E)},
    {3, KERNEL_KEY(KEY_F)},
    {5, KERNEL_KEY(KEY_G)},
    {4, KERNEL_KEY(KEY_H)},
    {34, KERNEL_KEY(KEY_I)},
    {38, KERNEL_KEY(KEY_J)},
    {40, KERNEL_KEY(KEY_K)},
    {37, KERNEL_KEY(KEY_L)},
    {46, KERNEL_KEY(KEY_M)},
    {45, KERNEL_KEY(KEY_N)},
    {31, KERNEL_KEY(KEY_O)},
    {35, KERNEL_KEY(KEY_P)},
    {12, KERNEL_KEY(KEY_Q)},
    {15, KERNEL_KEY(KEY_R)},
    {1, KERNEL_KEY(KEY_S)},
    {17, KERNEL_KEY(KEY_T)},
    {32, KERNEL_KEY(KEY_U)},
    {9, KERNEL_KEY(KEY_V)},
    {13, KERNEL_KEY(KEY_W)},
    {7, KERNEL_KEY(KEY_X)},
    {16, KERNEL_KEY(KEY_Y)},
    {6, KERNEL_KEY(KEY_Z)},
    // Digit row
    {18, KERNEL_KEY(KEY_1)},
    {19, KERNEL_KEY(KEY_2)},
    {20, KERNEL_KEY(KEY_3)},
    {21, KERNEL_KEY(KEY_4)},
    {23, KERNEL_KEY(KEY_5)},
    {22, KERNEL_KEY(KEY_6)},
    {26, KERNEL_KEY(KEY_7)},
    {28, KERNEL_KEY(KEY_8)},
    {25, KERNEL_KEY(KEY_9)},
    {29, KERNEL_KEY(KEY_0)},
    {27, KERNEL_KEY(KEY_MINUS)},
    {24, KERNEL_KEY(KEY_EQUAL)},
    // Punctuation: [ ] ; ' \ , . / ` and the ISO key (section sign) beside left Shift
    {33, KERNEL_KEY(KEY_LEFTBRACE)},
    {30, KERNEL_KEY(KEY_RIGHTBRACE)},
    {41, KERNEL_KEY(KEY_SEMICOLON)},
    {39, KERNEL_KEY(KEY_APOSTROPHE)},
    {42, KERNEL_KEY(KEY_BACKSLASH)},
    {43, KERNEL_KEY(KEY_COMMA)},
    {47, KERNEL_KEY(KEY_DOT)},
    {44, KERNEL_KEY(KEY_SLASH)},
    {50, KERNEL_KEY(KEY_GRAVE)},
    {10, KERNEL_KEY(KEY_102ND)},
    // JIS: yen, underscore, Eisu (left of space), Kana (right of space), keypad comma
    {93, KERNEL_KEY(KEY_YEN)},
    {94, KERNEL_KEY(KEY_RO)},
    {102, KERNEL_KEY(KEY_MUHENKAN)},
    {104, KERNEL_KEY(KEY_HENKAN)},
    {95, KERNEL_KEY(KEY_KPJPCOMMA)},
    // Editing and navigation; Help sits where a PC board has Insert
    {48, KERNEL_KEY(KEY_TAB)},
    {49, KERNEL_KEY(KEY_SPACE)},
    {36, KERNEL_KEY(KEY_ENTER)},
    {51, KERNEL_KEY(KEY_BACKSPACE)},
    {53, KERNEL_KEY(KEY_ESC)},
    {117, KERNEL_KEY(KEY_DELETE)},
    {114, KERNEL_KEY(KEY_INSERT)},
    {115, KERNEL_KEY(KEY_HOME)},
    {119, KERNEL_KEY(KEY_END)},
    {116, KERNEL_KEY(KEY_PAGEUP)},
    {121, KERNEL_KEY(KEY_PAGEDOWN)},
    {123, KERNEL_KEY(KEY_LEFT)},
    {124, KERNEL_KEY(KEY_RIGHT)},
    {125, KERNEL_KEY(KEY_DOWN)},
    {126, KERNEL_KEY(KEY_UP)},
    // F1 to F20
    {122, KERNEL_KEY(KEY_F1)},
    {120, KERNEL_KEY(KEY_F2)},
    {99, KERNEL_KEY(KEY_F3)},
    {118, KERNEL_KEY(KEY_F4)},
    {96, KERNEL_KEY(KEY_F5)},
    {97, KERNEL_KEY(KEY_F6)},
    {98, KERNEL_KEY(KEY_F7)},
    {100, KERNEL_KEY(KEY_F8)},
    {101, KERNEL_KEY(KEY_F9)},
    {109, KERNEL_KEY(KEY_F10)},
    {103, KERNEL_KEY(KEY_F11)},
    {111, KERNEL_KEY(KEY_F12)},
    {105, KERNEL_KEY(KEY_F13)},
    {107, KERNEL_KEY(KEY_F14)},
    {113, KERNEL_KEY(KEY_F15)},
    {106, KERNEL_KEY(KEY_F16)},
    {64, KERNEL_KEY(KEY_F17)},
    {79, KERNEL_KEY(KEY_F18)},
    {80, KERNEL_KEY(KEY_F19)},
    {90, KERNEL_KEY(KEY_F20)},
    // Modifiers: Control, Shift, Option, Command on both sides, Fn, Caps Lock
    {59, KERNEL_KEY(KEY_LEFTCTRL)},
    {56, KERNEL_KEY(KEY_LEFTSHIFT)},
    {58, KERNEL_KEY(KEY_LEFTALT)},
    {55, KERNEL_KEY(KEY_LEFTMETA)},
    {62, KERNEL_KEY(KEY_RIGHTCTRL)},
    {60, KERNEL_KEY(KEY_RIGHTSHIFT)},
    {61, KERNEL_KEY(KEY_RIGHTALT)},
    {54, KERNEL_KEY(KEY_RIGHTMETA)},
    {63, KERNEL_KEY(KEY_FN)},
    {57, KERNEL_KEY(KEY_CAPSLOCK)},
    // Keypad; Clear is the PC keypad's Num Lock
    {82, KERNEL_KEY(KEY_KP0)},
    {83, KERNEL_KEY(KEY_KP1)},
    {84, KERNEL_KEY(KEY_KP2)},
    {85, KERNEL_KEY(KEY_KP3)},
    {86, KERNEL_KEY(KEY_KP4)},
    {87, KERNEL_KEY(KEY_KP5)},
    {88, KERNEL_KEY(KEY_KP6)},
    {89, KERNEL_KEY(KEY_KP7)},
    {91, KERNEL_KEY(KEY_KP8)},
    {92, KERNEL_KEY(KEY_KP9)},
    {65, KERNEL_KEY(KEY_KPDOT)},
    {67, KERNEL_KEY(KEY_KPASTERISK)},
    {69, KERNEL_KEY(KEY_KPPLUS)},
    {71, KERNEL_KEY(KEY_NUMLOCK)},
    {75, KERNEL_KEY(KEY_KPSLASH)},
    {76, KERNEL_KEY(KEY_KPENTER)},
    {78, KERNEL_KEY(KEY_KPMINUS)},
    {81, KERNEL_KEY(KEY_KPEQUAL)},
    // Sound keys
    {72, KERNEL_KEY(KEY_VOLUMEUP)},
    {73, KERNEL_KEY(KEY_VOLUMEDOWN)},
    {74, KERNEL_KEY(KEY_MUTE)},
};

TEST(LinuxKeyCodes, EveryKeyOfTheBoardsMapsBothWaysToTheKernelKeyAtItsPlace) {
    for (const auto& [domain, name, evdev] : expected) {
        EXPECT_EQ(LinuxKeyCodes::evdevCode(domain), evdev) << "domain key " << domain << ", " << name;
        EXPECT_EQ(LinuxKeyCodes::keyCode(evdev), domain) << name;
    }
    EXPECT_EQ(LinuxKeyCodes::table().size(), std::size(expected))
        << "the table has keys this test does not know";
}

TEST(LinuxKeyCodes, TheTableIsOneToOne) {
    std::set<std::uint16_t> domain;
    std::set<int> evdev;
    for (const auto& [d, e] : LinuxKeyCodes::table()) {
        EXPECT_TRUE(domain.insert(d).second) << "domain key " << d << " twice";
        EXPECT_TRUE(evdev.insert(e).second) << "evdev key " << e << " twice";
    }
}

TEST(LinuxKeyCodes, CodesOfNoKeyHaveNoCode) {
    // Beyond the boards' code range, and the kernel's reserved and out-of-range numbers.
    for (std::uint16_t k : {128, 255, 4096, 65535})
        EXPECT_EQ(LinuxKeyCodes::evdevCode(k), std::nullopt) << k;
    for (int e : {KEY_RESERVED, -1, KEY_MAX + 1})
        EXPECT_EQ(LinuxKeyCodes::keyCode(e), std::nullopt) << e;
}

TEST(LinuxKeyCodes, FlagsBecomePhysicalModifiersInPressOrder) {
    struct Case {
        std::uint64_t flags;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {0, {}},
        {0x20000, {42}},               // Shift
        {0x40000, {29}},               // Control -> Ctrl
        {0x80000, {56}},               // Option -> Alt
        {0x100000, {125}},             // Command -> Super
        {0x60000, {29, 42}},           // Control+Shift
        {0x120000, {42, 125}},         // Command+Shift
        {0x160000, {29, 42, 125}},     // Control+Command+Shift
        {0x1E0000, {29, 56, 42, 125}}, // all four
        {0x800000 | 0x10000, {}},      // Fn and Caps Lock bits press nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxKeyCodes::modifierKeys(c.flags), c.keys) << std::hex << c.flags;
}

} // namespace
} // namespace sorrelwick
