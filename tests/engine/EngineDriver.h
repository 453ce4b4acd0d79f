#pragma once

#include "diagnostics/EngineDriver.h"

namespace sorrelwick::testing {

using sorrelwick::EngineDriver;

} // namespace sorrelwick::testing
