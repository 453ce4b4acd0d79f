// SPDX-License-Identifier: GPL-3.0-or-later
#include "recogniser/EdgeVocabulary.h"

namespace sorrelwick {

// The persisted raw values must not drift from the case order.
static_assert(SlideEdge::fromRaw("top") == SlideEdge::top);
static_assert(PadEdge::fromRaw("bottom") == PadEdge::bottom);
static_assert(Corner::fromRaw("bottomRight") == Corner::bottomRight);
static_assert(ActiveArea::fromRaw("quarter") == ActiveArea::quarter);
static_assert(RequiredModifier::fromRaw("option") == RequiredModifier::option);
static_assert(!SlideEdge::fromRaw("bottom"));

} // namespace sorrelwick
