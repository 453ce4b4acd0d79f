// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

/// Every allocation made so far by the program, counted by the replacement allocation functions of
/// CountingAllocator.h (which exactly one source file of the program includes).
inline std::atomic<long> allocations{0};
