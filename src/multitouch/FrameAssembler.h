// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multitouch/ContactClassifier.h"
#include "platform/MultitouchModule.h"

#include <array>
#include <cstdint>
#include <span>

namespace sorrelwick::multitouch {

/// One evdev event, as read from a device or a recording.
struct InputEvent {
    double time = 0;
    std::uint16_t type = 0;
    std::uint16_t code = 0;
    std::int32_t value = 0;
};

struct AxisRange {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
};

/// What the assembler needs to know of a pad.
struct PadLayout {
    AxisRange x;
    AxisRange y;
    /// Protocol B slots; 0 for a pad that reports one pointer (ABS_X/ABS_Y and BTN_TOUCH).
    int slots = 0;
    /// Semi-multitouch pads report a bounding box in their slots, so they are read as one pointer
    /// with the finger count from BTN_TOOL_*.
    bool semiMultitouch = false;
    /// Without BTN_TOUCH a one-pointer pad touches while any BTN_TOOL_* finger count is held.
    bool touchButton = true;
    /// A one-pointer pad without ABS_X/ABS_Y: the pointer follows the first slot's position.
    bool pointerFromSlots = false;
    /// Where contacts of a multitouch pad turn out palms or thumbs.
    ContactLimits limits = {};
    /// Where a contact's centre lies on the pad's rim.
    PadRim rim = {};
};

class KeyboardActivity;

/// Turns a stream of evdev events into touch frames, one per SYN_REPORT. Pure: no device, no clock.
///
///   ABS_MT_SLOT / TRACKING_ID / POSITION_X/Y → per-slot state (only changes arrive, so it persists)
///   SYN_REPORT → frame of every slot with a tracking id and a known position (touching), plus each
///                finger that left since the last frame (lifted, reported once)
///   SYN_DROPPED → events ignored up to and including the next SYN_REPORT
///
/// Every finger reported (touching or resting) gets exactly one lifted record, a finger never reported
/// gets none, and no id appears twice in a frame (a tracking id held by two slots shows once).
/// A frame with nothing in it is emitted once after contacts end; further empty reports are not.
///
/// A contact that `ContactClassifier` judges a palm or a thumb at rest, or one that the user's typing
/// leaves out, is reported `MTTouchStateResting` from then on, to its lift: a finger that turns out
/// a palm stops touching, and never touches again.
class FrameAssembler {
public:
    static constexpr int maxSlots = 32;
    static constexpr int maxRecords = 2 * maxSlots;

    explicit FrameAssembler(const PadLayout& layout);

    /// True when `event` completed a frame, which `frame()` then holds until the next call.
    bool feed(const InputEvent& event);

    std::span<const MTTouch> frame() const { return {records_.data(), static_cast<std::size_t>(count_)}; }
    double timestamp() const { return timestamp_; }
    /// Counts frames from 1 and wraps past INT32_MAX to INT32_MIN.
    std::int32_t frameNumber() const { return static_cast<std::int32_t>(frameNumber_); }
    /// The number of the frame before the next one.
    void seedFrameNumber(std::int32_t last) { frameNumber_ = static_cast<std::uint32_t>(last); }

    /// The stream ended (device gone, recording over): true with a frame lifting every finger still
    /// reported touching, false when none is. The assembler is then as if every finger had left.
    bool liftAll(double time);

    /// Seeds a slot from the device's current state (a reader starting while fingers rest).
    void seedSlot(int slot, std::int32_t trackingID, std::int32_t x, std::int32_t y);
    void seedCurrentSlot(int slot);
    /// Seeds a one-pointer pad: whether it is touched, where, and how many fingers (1..5).
    void seedPointer(bool touching, std::int32_t x, std::int32_t y, int fingers);
    bool pointerMode() const { return pointerMode_; }

    const PadLayout& layout() const { return layout_; }

    /// Touches that land while `typing` says so, or that are still undecided when a typing key
    /// goes down, are left out; null (the default) for none.
    void setTyping(const KeyboardActivity* typing) { classifier_.setTyping(typing); }
    /// Contacts left out so far, each counted once.
    std::uint32_t leftOutContacts() const { return classifier_.leftOut(); }

private:
    struct Slot {
        std::int32_t trackingID = -1;
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool hasX = false;
        bool hasY = false;
        // The id this slot reported touching in the last frame, -1 for none; where it was last seen.
        std::int32_t shownID = -1;
        std::int32_t liftedX = 0;
        std::int32_t liftedY = 0;
        // The last values the pad sent for this slot: only changes arrive, also across contacts.
        std::int32_t tool = MT_TOOL_FINGER;
        std::int32_t pressure = 0;
        std::int32_t size = 0;
    };

    void onAbs(std::uint16_t code, std::int32_t value);
    void onPointerAbs(std::uint16_t code, std::int32_t value);
    void onKey(std::uint16_t code, std::int32_t value);
    void setTrackingID(Slot& slot, std::int32_t id);
    bool finishFrame(double time);
    bool stamp(double time);
    bool inFrame(std::int32_t id) const;
    void emitSlots(double time);
    void emitPointer(double time);
    void push(int slot, std::int32_t id, std::int32_t state, std::int32_t rawX, std::int32_t rawY);

    PadLayout layout_;
    bool pointerMode_;
    int slotCount_;
    int currentSlot_ = 0;
    bool dropping_ = false;
    bool lastWasEmpty_ = true;

    // Pointer mode.
    bool touching_ = false;
    unsigned toolMask_ = 0;
    int shownFingers_ = 0;
    std::int32_t pointerID_ = -1;
    std::int32_t nextPointerID_ = 0;
    ContactClassifier::Report pointerReport_ = ContactClassifier::Report::touching;

    ContactClassifier classifier_;

    std::array<Slot, maxSlots> slots_{};
    std::array<MTTouch, maxRecords> records_{};
    int count_ = 0;
    double timestamp_ = 0;
    std::uint32_t frameNumber_ = 0;
};

/// Position on an axis as 0..1 (clamped; 0.5 for a degenerate range). Never NaN.
float normalise(std::int32_t value, AxisRange range);

} // namespace sorrelwick::multitouch
