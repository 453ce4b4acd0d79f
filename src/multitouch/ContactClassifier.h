// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <linux/input.h>

namespace sorrelwick::multitouch {

class KeyboardActivity;

/// Where a pad's contacts stop being fingers, in the pad's own units. A limit that is absent is the
/// largest value, which nothing reaches: a pad without pressure or size keeps every finger.
struct ContactLimits {
    static constexpr std::int32_t none = std::numeric_limits<std::int32_t>::max();

    std::int32_t palmPressure = none;
    std::int32_t palmSize = none;
    std::int32_t thumbPressure = none;
    std::int32_t thumbSize = none;
    /// Raw y from which on a contact rests on the bottom edge (evdev y grows downwards).
    std::int32_t thumbFromY = none;

    /// Whether a contact with these values is a palm or a thumb rather than a finger in use.
    bool leftOut(std::int32_t tool, std::int32_t pressure, std::int32_t size, std::int32_t y) const {
        return tool == MT_TOOL_PALM || pressure >= palmPressure || size >= palmSize ||
               (y >= thumbFromY && (size >= thumbSize || pressure >= thumbPressure));
    }
};

/// Where a contact's centre is on the pad's rim, in the pad's own units (evdev y grows downwards): at
/// or left of `left`, at or right of `right`, at or above `top`, at or below `bottom`, values past
/// the range the pad advertises included. The default has no rim.
struct PadRim {
    static constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    static constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();

    std::int32_t left = lowest;
    std::int32_t right = highest;
    std::int32_t top = lowest;
    std::int32_t bottom = highest;
};

/// Decides, contact by contact, which touches are fingers in use and which are palms or thumbs
/// resting on the pad, from what the pad measures (`ContactLimits`) and from what the contact does:
/// where it lands, how long it stays still, how it moves, what else touches, and typing. Real palms
/// at the side edges press and measure like fingers, so behaviour is what tells them apart.
///
/// Only a contact that lands in an edge band is judged by behaviour, and only while it is
/// undecided: once it has travelled as far as a gesture needs to start, it is a finger for good
/// unless the way it got there is a resting hand's (the last two rules below); a slide under way
/// goes on whatever happens. A contact judged resting stays resting to its
/// lift. One that has been reported touching in a corner or on the bottom edge is first held
/// still until its lift could no longer count as a tap, so leaving it out never makes one.
///
/// The rules, each with what made it necessary:
///  - still: lands in a band and stays within `stillRadius` for `restingAfter` (a palm resting at
///    the side, then creeping; a finger resting on the bottom edge before a click);
///  - beside a resting contact: lands near the same edge as a contact already resting (the other
///    parts of a palm);
///  - at the border: lands within `borderReach` of a side's physical border and its touch grows by
///    `palmSpread` or reaches the pad's thumb size (a palm settling onto the pad's rim);
///  - jitter: on the bottom band, goes `jitterReversal` one way and comes back as far before it
///    could be a swipe (a thumb lying on the bottom edge);
///  - typing: a typing key goes down after it landed, while it is undecided (a palm touching just
///    before the first key and creeping while the user types); landing while typing, as before;
///  - wandering: on the bottom band, reaches a swipe's start too slowly (`swipeReachTime` after it
///    left its landing spot) or on a winding way (a path over `wanderRatio` times what it got)
///    (a finger resting on the band to click, creeping sideways; a thumb rocking on the band);
///  - pinned at the rim: lands with its centre on the pad's rim (`PadRim`: within `rimReach` of
///    the border on that edge's axis) and reaches a gesture's start with that value kept to
///    `pinSlack` units and no other finger down (the firmware clamps the centre of a hand lying
///    over the rim; a fingertip's centre stays millimetres inside, and moves on both axes; a
///    two-finger scroll or click may start at the rim).
/// Pads without pressure or size (and semi-multitouch pads, one pointer) get every rule that needs
/// only position, time and motion.
class ContactClassifier {
public:
    /// The widest side band the module watches: the recogniser's default edge width (0.05) doubled,
    /// which also covers its corners (0.08 wide).
    static constexpr float sideBand = 0.10f;
    /// The bottom and top bands watched: the recogniser's bottom band for that side width (x 1.6).
    static constexpr float endBand = 0.16f;
    /// Where a tap can count (corners 0.15 high; the bottom band): a contact judged there after it
    /// was reported touching is held still rather than lifted while a tap could still count.
    static constexpr float cornerHeight = 0.15f;
    /// The longest touch the recogniser counts as a tap, and as a tap with a withheld click.
    static constexpr double tapLimit = 0.3;
    static constexpr double clickedTapLimit = 0.6;
    /// Distances are in pad widths and heights with x counting 1.6 times (a pad's usual aspect).
    static constexpr float aspect = 1.6f;
    /// How far a contact travels before a slide may start (0.025) or a bottom swipe (0.03): past
    /// that it is a finger whatever it does next.
    static constexpr float slideStart = 0.025f;
    static constexpr float swipeStart = 0.03f;
    /// A deliberate slide starts moving within 0.3 s of landing; a resting palm or thumb stays put
    /// much longer. Still means within 0.6 of the slide start, which a palm's creep and jitter stay
    /// under for this long.
    static constexpr double restingAfter = 0.4;
    static constexpr float stillRadius = 0.015f;
    /// A palm at the rim lands with its centre within 2 % of the border and spreads as the hand
    /// settles: its touch grows by half again over what it was in its first 30 ms. A fingertip's
    /// contact has its size by then and grows little more.
    static constexpr float borderReach = 0.02f;
    static constexpr double landingSettle = 0.03;
    static constexpr double palmSpread = 1.5;
    /// A thumb's jitter turns back; a swipe does not. 0.6 % of the width each way is well over a
    /// moving finger's sensor noise (about 0.1 mm).
    static constexpr float jitterReversal = 0.006f;
    /// A deliberate swipe, once under way, reaches its start (0.03) within a few frames on a nearly
    /// straight path: leaving `swipeDeparture` of its landing spot (sensor noise stays inside)
    /// and getting there takes under 0.05 s even at a tenth of a swipe's usual speed. A finger
    /// creeping sideways while it rests to click takes a third of a second or more; a resting
    /// thumb's way turns back and forth, twice as long as where it got or more.
    static constexpr float swipeDeparture = 0.005f;
    static constexpr double swipeReachTime = 0.15;
    static constexpr float wanderRatio = 2.0f;
    /// A move leads to a bottom swipe when it is this much more sideways than up or down (as the
    /// recogniser has it).
    static constexpr float sidewaysDominance = 1.5f;
    /// The rim: a quarter of a millimetre from the border on the edge's own axis. A fingertip
    /// hugging the edge has its centre millimetres inside, so a finger sliding 1 mm from the border
    /// is well clear; the firmware clamps a centre past the sensor onto the border value, which
    /// then keeps within `pinSlack` units while the contact moves along the edge (a finger near
    /// the edge of a pad that reports past its range moves on that axis too).
    static constexpr double rimReach = 0.25; // mm
    static constexpr std::int32_t pinSlack = 2;

    enum class Report { touching, held, resting };

    explicit ContactClassifier(const ContactLimits& limits = {}, const PadRim& rim = {})
        : limits_(limits), rim_(rim) {}

    void setTyping(const KeyboardActivity* typing) { typing_ = typing; }
    void setButton(bool down) { button_ = down; }

    /// A contact landed in `slot` (x and y 0..1, y = 1 at the top; raw in the pad's units); `size`
    /// is its touch size.
    void land(int slot, double time, float x, float y, std::int32_t size, std::int32_t rawX = 0,
              std::int32_t rawY = 0);
    /// What to report of the contact in `slot` in this frame. `measured` says whether the pad's
    /// pressure, size and tool type are read (not for a one-pointer pad). When `held`, the
    /// contact is reported touching at `heldAt(slot)`, where it was last reported touching.
    Report judge(int slot, double time, float x, float y, std::int32_t rawX, std::int32_t rawY,
                 std::int32_t tool, std::int32_t pressure, std::int32_t size, bool measured = true);
    void lift(int slot) { tracks_[static_cast<std::size_t>(slot)].active = false; }

    std::pair<std::int32_t, std::int32_t> heldAt(int slot) const {
        const Track& t = tracks_[static_cast<std::size_t>(slot)];
        return {t.heldX, t.heldY};
    }
    /// Contacts left out so far, each counted once.
    std::uint32_t leftOut() const { return leftOut_; }

    static constexpr int maxSlots = 32;

private:
    enum class State : std::uint8_t { undecided, finger, held, resting };
    enum Edge : std::uint8_t { left = 1, right = 2, top = 4, bottom = 8 };
    struct Track {
        bool active = false;
        State state = State::finger;
        std::uint8_t edges = 0;
        bool tapZone = false;
        bool shown = false;   // reported touching at least once
        bool clicked = false; // the pad's button went down during its life
        bool stillSoFar = true;
        double landedAt = 0;
        double restFrom = 0;
        float x0 = 0, y0 = 0, lo = 0, hi = 0;
        std::int32_t firstSize = 0;
        std::int32_t heldX = 0, heldY = 0;
        // Wandering: the way since it last was at its landing spot, and when that was.
        float lastX = 0, lastY = 0, path = 0;
        double nearLandingAt = 0;
        // The rims it landed on, and the span of its raw values on their axes since.
        std::uint8_t rims = 0;
        std::int32_t rawXLo = 0, rawXHi = 0, rawYLo = 0, rawYHi = 0;
    };

    bool restsByBehaviour(int slot, Track& t, double time, float x, float y, std::int32_t rawX,
                          std::int32_t rawY, std::int32_t size, bool measured) const;
    bool pinnedOnRim(const Track& t) const;
    bool aloneOnPad(int slot) const;
    Report rest(Track& t, double time, bool atOnce);

    ContactLimits limits_;
    PadRim rim_;
    const KeyboardActivity* typing_ = nullptr;
    bool button_ = false;
    std::uint32_t leftOut_ = 0;
    std::array<Track, maxSlots> tracks_{};
};

} // namespace sorrelwick::multitouch
