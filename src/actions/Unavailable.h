// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AccessibilityTrust.h"
#include "platform/AudioHardware.h"
#include "platform/DisplayHardware.h"
#include "platform/HelpPageOpener.h"
#include "platform/KeyboardLightClient.h"

namespace sorrelwick::Unavailable {

/// Stand-ins the shared services use until the composition root installs the real ports: no
/// devices, no functions, no trust, nothing opened.
AudioHardware& audio();
DisplayHardware& displays();
KeyboardLightClient& keyboardLight();
AccessibilityTrust& trust();
HelpPageOpener& opener();

} // namespace sorrelwick::Unavailable
