/*
 * Translates between the domain's key codes and Linux evdev key codes through one fixed pair table
 * searched linearly in either direction, and turns modifier flags into the evdev keys that hold
 * them.
 */
#include "platform/linux/LinuxKeyCodes.h"

#include "actions/KeyCombo.h"

#include <linux/input-event-codes.h>

namespace sorrelwick::LinuxKeyCodes {

// Built once on first call, which the language makes thread-safe, and returned by reference. Each
// domain code and each evdev code appears once, so both lookups are unambiguous; keys absent here,
// such as KEY_RIGHTCTRL, have no translation.
const std::vector<std::pair<std::uint16_t, int>>& table() {
    static const std::vector<std::pair<std::uint16_t, int>> keys = {
        {0, KEY_A},          {11, KEY_B},         {8, KEY_C},          {2, KEY_D},        {14, KEY_E},
        {3, KEY_F},          {5, KEY_G},          {4, KEY_H},          {34, KEY_I},       {38, KEY_J},
        {40, KEY_K},         {37, KEY_L},         {46, KEY_M},         {45, KEY_N},       {31, KEY_O},
        {35, KEY_P},         {12, KEY_Q},         {15, KEY_R},         {1, KEY_S},        {17, KEY_T},
        {32, KEY_U},         {9, KEY_V},          {13, KEY_W},         {7, KEY_X},        {16, KEY_Y},
        {6, KEY_Z},          {18, KEY_1},         {19, KEY_2},         {20, KEY_3},       {21, KEY_4},
        {23, KEY_5},         {22, KEY_6},         {26, KEY_7},         {28, KEY_8},       {25, KEY_9},
        {29, KEY_0},         {27, KEY_MINUS},     {24, KEY_EQUAL},     {48, KEY_TAB},     {49, KEY_SPACE},
        {36, KEY_ENTER},     {51, KEY_BACKSPACE}, {53, KEY_ESC},       {117, KEY_DELETE}, {115, KEY_HOME},
        {119, KEY_END},      {116, KEY_PAGEUP},   {121, KEY_PAGEDOWN}, {123, KEY_LEFT},   {124, KEY_RIGHT},
        {125, KEY_DOWN},     {126, KEY_UP},       {122, KEY_F1},       {120, KEY_F2},     {99, KEY_F3},
        {118, KEY_F4},       {96, KEY_F5},        {97, KEY_F6},        {98, KEY_F7},      {100, KEY_F8},
        {101, KEY_F9},       {109, KEY_F10},      {103, KEY_F11},      {111, KEY_F12},    {59, KEY_LEFTCTRL},
        {56, KEY_LEFTSHIFT}, {58, KEY_LEFTALT},   {55, KEY_LEFTMETA},  {63, KEY_FN},
    };
    return keys;
}

// For example, 49 gives KEY_SPACE, while 10 has no entry and gives no value.
std::optional<int> evdevCode(std::uint16_t keyCode) {
    for (const auto& [domain, evdev] : table())
        if (domain == keyCode) return evdev;
    return std::nullopt;
}

// For example, KEY_ENTER gives 36, and KEY_RIGHTCTRL gives no value.
std::optional<std::uint16_t> keyCode(int evdevCode) {
    for (const auto& [domain, evdev] : table())
        if (evdev == evdevCode) return domain;
    return std::nullopt;
}

// Always left-hand keys in the fixed order Ctrl, Alt, Shift, Meta, which callers press in order
// and release in reverse; shift plus command flags give {KEY_LEFTSHIFT, KEY_LEFTMETA}, and other
// bits add nothing.
std::vector<int> modifierKeys(std::uint64_t flags) {
    std::vector<int> keys;
    if (flags & KeyCombo::controlFlag) keys.push_back(KEY_LEFTCTRL);
    if (flags & KeyCombo::optionFlag) keys.push_back(KEY_LEFTALT);
    if (flags & KeyCombo::shiftFlag) keys.push_back(KEY_LEFTSHIFT);
    if (flags & KeyCombo::commandFlag) keys.push_back(KEY_LEFTMETA);
    return keys;
}

} // namespace sorrelwick::LinuxKeyCodes
