#include "platform/linux/LinuxKeyCodes.h"

#include <gtest/gtest.h>

#include <set>

namespace sorrelwick {
namespace {

// Domain key code against the evdev number, written out as plain numbers from the kernel's list.
const std::vector<std::pair<std::uint16_t, int>> expected = {
    {0, 30},    {11, 48},   {8, 46},    {2, 32},    {14, 18},   {3, 33},    {5, 34},    {4, 35},
    {34, 23},   {38, 36},   {40, 37},   {37, 38},   {46, 50},   {45, 49},   {31, 24},   {35, 25},
    {12, 16},   {15, 19},   {1, 31},    {17, 20},   {32, 22},   {9, 47},    {13, 17},   {7, 45},
    {16, 21},   {6, 44},    {18, 2},    {19, 3},    {20, 4},    {21, 5},    {23, 6},    {22, 7},
    {26, 8},    {28, 9},    {25, 10},   {29, 11},   {27, 12},   {24, 13},   {48, 15},   {49, 57},
    {36, 28},   {51, 14},   {53, 1},    {117, 111}, {115, 102}, {119, 107}, {116, 104}, {121, 109},
    {123, 105}, {124, 106}, {125, 108}, {126, 103}, {122, 59},  {120, 60},  {99, 61},   {118, 62},
    {96, 63},   {97, 64},   {98, 65},   {100, 66},  {101, 67},  {109, 68},  {103, 87},  {111, 88},
    {59, 29},   {56, 42},   {58, 56},   {55, 125},  {63, 464},
};

TEST(LinuxKeyCodes, EveryKeyMapsBothWays) {
    for (const auto& [domain, evdev] : expected) {
        EXPECT_EQ(LinuxKeyCodes::evdevCode(domain), evdev) << "domain key " << domain;
        EXPECT_EQ(LinuxKeyCodes::keyCode(evdev), domain) << "evdev key " << evdev;
    }
    EXPECT_EQ(LinuxKeyCodes::table().size(), expected.size()) << "the table has keys this test does not know";
}

TEST(LinuxKeyCodes, TheTableIsOneToOne) {
    std::set<std::uint16_t> domain;
    std::set<int> evdev;
    for (const auto& [d, e] : LinuxKeyCodes::table()) {
        EXPECT_TRUE(domain.insert(d).second) << "domain key " << d << " twice";
        EXPECT_TRUE(evdev.insert(e).second) << "evdev key " << e << " twice";
    }
}

TEST(LinuxKeyCodes, UnknownKeysHaveNoCode) {
    for (std::uint16_t k : {10, 50, 65, 127, 65535})
        EXPECT_EQ(LinuxKeyCodes::evdevCode(k), std::nullopt) << k;
    for (int e : {0, 58, 99, 164})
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
