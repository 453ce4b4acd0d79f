// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "diagnostics/EngineDriver.h"

namespace sorrelwick::testing {

using sorrelwick::EngineDriver;

} // namespace sorrelwick::testing
