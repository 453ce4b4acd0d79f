// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/FrameAssembler.h"

#include <algorithm>
#include <linux/input-event-codes.h>

namespace sorrelwick::multitouch {

namespace {

// Inlined where records are made: two per finger per frame.
inline float toUnit(std::int32_t value, AxisRange range) {
    // A range whose maximum is not above its minimum has no span to divide by, so any value maps
    // to the middle: {0, 0} gives 0.5.
    if (range.maximum <= range.minimum) return 0.5f;
    const std::int64_t v = std::clamp(value, range.minimum, range.maximum);
    // The span is taken in 64 bits because for {INT32_MIN, INT32_MAX} it is 4294967295, which no
    // int32 holds.
    const double span = static_cast<double>(std::int64_t{range.maximum} - range.minimum);
    // For {100, 1100} and 600 this gives 500 / 1000 = 0.5. The earlier clamp keeps the offset
    // within 0..span, and this clamp holds the float result in 0..1.
    return std::clamp(static_cast<float>(static_cast<double>(v - range.minimum) / span), 0.0f, 1.0f);
}

} // namespace

float normalise(std::int32_t value, AxisRange range) {
    return toUnit(value, range);
}

// A pad with no slots, or a semi-multitouch pad, is read as one pointer. Clamping the slot count
// keeps every index below slotCount_ inside slots_: 40 reported slots become 32.
FrameAssembler::FrameAssembler(const PadLayout& layout)
    : layout_(layout), pointerMode_(layout.slots <= 0 || layout.semiMultitouch),
      slotCount_(std::clamp(layout.slots, 0, maxSlots)), classifier_(layout.limits, layout.rim) {}

void FrameAssembler::seedSlot(int slot, std::int32_t trackingID, std::int32_t x, std::int32_t y) {
    // shownID stays -1, so the seeded finger lands and is reported touching in the first frame,
    // like a new contact.
    if (pointerMode_ || slot < 0 || slot >= slotCount_) return;
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.trackingID = trackingID < 0 ? -1 : trackingID;
    s.x = x;
    s.y = y;
    s.hasX = s.hasY = true;
}

void FrameAssembler::seedCurrentSlot(int slot) {
    // Pointer mode keeps any value because onPointerAbs only asks whether slot 0 is selected. An
    // out-of-range slot becomes -1, which onAbs treats as no slot selected.
    if (pointerMode_)
        currentSlot_ = slot;
    else
        currentSlot_ = (slot >= 0 && slot < slotCount_) ? slot : -1;
}

void FrameAssembler::seedPointer(bool touching, std::int32_t x, std::int32_t y, int fingers) {
    if (!pointerMode_) return;
    touching_ = touching;
    slots_[0].x = x;
    slots_[0].y = y;
    slots_[0].hasX = slots_[0].hasY = true;
    // Bit n stands for n fingers, as onKey sets it, so 2 fingers give 1 << 2 = 4. A count outside
    // 1..5 sets no bit, so a pad without BTN_TOUCH reads as untouched.
    toolMask_ = fingers >= 1 && fingers <= 5 ? 1u << fingers : 0u;
}

bool FrameAssembler::feed(const InputEvent& event) {
    // Only SYN_REPORT can complete a frame. After SYN_DROPPED, events are discarded until the next
    // SYN_REPORT, and finishFrame swallows that report without a frame. Other SYN codes are
    // ignored.
    if (event.type == EV_SYN) {
        if (event.code == SYN_DROPPED) {
            dropping_ = true;
            return false;
        }
        if (event.code == SYN_REPORT) return finishFrame(event.time);
        return false;
    }
    if (dropping_) return false;
    if (event.type == EV_ABS)
        onAbs(event.code, event.value);
    else if (event.type == EV_KEY)
        onKey(event.code, event.value);
    return false;
}

void FrameAssembler::onAbs(std::uint16_t code, std::int32_t value) {
    if (pointerMode_) {
        onPointerAbs(code, value);
        return;
    }
    // ABS_MT_SLOT is handled before the selected-slot check, so a valid slot can be selected again
    // after an out-of-range one.
    if (code == ABS_MT_SLOT) {
        currentSlot_ = (value >= 0 && value < slotCount_) ? value : -1;
        return;
    }
    // Events for a slot beyond the pad's range are dropped until a valid slot is selected again.
    if (currentSlot_ < 0) return;
    Slot& s = slots_[static_cast<std::size_t>(currentSlot_)];
    switch (code) {
    case ABS_MT_TRACKING_ID:
        setTrackingID(s, value);
        break;
    case ABS_MT_POSITION_X:
        s.x = value;
        s.hasX = true;
        break;
    case ABS_MT_POSITION_Y:
        s.y = value;
        s.hasY = true;
        break;
    case ABS_MT_TOOL_TYPE:
        s.tool = value;
        break;
    case ABS_MT_PRESSURE:
        s.pressure = value;
        break;
    case ABS_MT_TOUCH_MAJOR:
        s.size = value;
        break;
    default:
        break;
    }
}

void FrameAssembler::onPointerAbs(std::uint16_t code, std::int32_t value) {
    Slot& s = slots_[0];
    std::uint16_t xCode = ABS_X, yCode = ABS_Y;
    // With pointerFromSlots, ABS_MT_SLOT updates the selected slot and events for any slot but 0
    // are dropped. The position then comes from the MT position codes rather than ABS_X/ABS_Y.
    if (layout_.pointerFromSlots) {
        if (code == ABS_MT_SLOT) currentSlot_ = value;
        if (currentSlot_ != 0) return;
        xCode = ABS_MT_POSITION_X;
        yCode = ABS_MT_POSITION_Y;
    }
    if (code == xCode) {
        s.x = value;
        s.hasX = true;
    } else if (code == yCode) {
        s.y = value;
        s.hasY = true;
    }
}

void FrameAssembler::onKey(std::uint16_t code, std::int32_t value) {
    // BTN_LEFT reaches the classifier in both modes. Value 2 is an evdev key repeat and leaves the
    // button state as it was.
    if (code == BTN_LEFT && value != 2) classifier_.setButton(value != 0);
    if (!pointerMode_) return;
    int fingers = 0;
    switch (code) {
    case BTN_TOUCH:
        touching_ = value != 0;
        return;
    case BTN_TOOL_FINGER:
        fingers = 1;
        break;
    case BTN_TOOL_DOUBLETAP:
        fingers = 2;
        break;
    case BTN_TOOL_TRIPLETAP:
        fingers = 3;
        break;
    case BTN_TOOL_QUADTAP:
        fingers = 4;
        break;
    case BTN_TOOL_QUINTTAP:
        fingers = 5;
        break;
    default:
        return;
    }
    // The bit index is the finger count, so BTN_TOOL_TRIPLETAP down sets 1 << 3 = 8 and its
    // release clears that bit.
    const unsigned bit = 1u << fingers;
    toolMask_ = value != 0 ? (toolMask_ | bit) : (toolMask_ & ~bit);
}

void FrameAssembler::setTrackingID(Slot& s, std::int32_t id) {
    const std::int32_t next = id < 0 ? -1 : id;
    // Only the finger this slot reported is lifted where it was; an id that came and went within
    // one frame was never reported, so it is never lifted.
    if (s.shownID >= 0 && s.trackingID == s.shownID && next != s.shownID) {
        s.liftedX = s.x;
        s.liftedY = s.y;
    }
    // Example: shown id 7 going to -1 saves 7's position. If 9 then arrives in the same frame, the
    // slot no longer holds the shown id, so the saved position stays 7's.
    s.trackingID = next;
}

bool FrameAssembler::inFrame(std::int32_t id) const {
    for (int i = 0; i < count_; ++i)
        if (records_[static_cast<std::size_t>(i)].identifier == id) return true;
    return false;
}

void FrameAssembler::push(int slot, std::int32_t id, std::int32_t state, std::int32_t rawX,
                          std::int32_t rawY) {
    // count_ stays within maxRecords. Slot mode pushes at most one lifted and one touching record
    // per slot, and pointer mode pushes at most five records.
    MTTouch& t = records_[static_cast<std::size_t>(count_++)];
    t.slot = slot;
    t.identifier = id;
    t.state = state;
    t.rawX = rawX;
    t.rawY = rawY;
    t.x = toUnit(rawX, layout_.x);
    t.y = 1.0f - toUnit(rawY, layout_.y); // evdev y grows downwards
}

void FrameAssembler::emitSlots(double time) {
    // Ids already in the frame by their low six bits: the records are searched only on a match.
    std::uint64_t seen = 0;
    auto fresh = [&](std::int32_t id) {
        // Ids 3 and 67 share bit 3. The second of them triggers an inFrame scan, which finds no
        // 67, so 67 is reported too. Only non-negative ids reach this.
        const std::uint64_t bit = std::uint64_t{1} << (id & 63);
        if ((seen & bit) && inFrame(id)) return false;
        seen |= bit;
        return true;
    };
    for (int i = 0; i < slotCount_; ++i) {
        Slot& s = slots_[static_cast<std::size_t>(i)];
        // The slot's id changed since the last frame, so its old finger is lifted at the saved
        // position. Clearing shownID makes the new id land below.
        if (s.trackingID != s.shownID) [[unlikely]] {
            // When an earlier slot already shows this id, the finger carries on there and is lifted
            // once, later, by that slot.
            if (s.shownID >= 0 && fresh(s.shownID))
                push(i, s.shownID, MTTouchStateLifted, s.liftedX, s.liftedY);
            s.shownID = -1;
        }
        // A slot is skipped when it has no id, an incomplete position, or an id already in this
        // frame. Only a slot with no id is lifted in the classifier. The cleared shownID makes the
        // contact land anew once it can be reported.
        if (s.trackingID < 0 || !s.hasX || !s.hasY || !fresh(s.trackingID)) {
            if (s.trackingID < 0) classifier_.lift(i);
            s.shownID = -1;
            continue;
        }
        const float x = toUnit(s.x, layout_.x);
        const float y = 1.0f - toUnit(s.y, layout_.y);
        if (s.shownID != s.trackingID) classifier_.land(i, time, x, y, s.size, s.x, s.y);
        const auto report = classifier_.judge(i, time, x, y, s.x, s.y, s.tool, s.pressure, s.size);
        if (report == ContactClassifier::Report::held) {
            // A held contact is reported at the classifier's held position, not at the live one.
            const auto [heldX, heldY] = classifier_.heldAt(i);
            push(i, s.trackingID, MTTouchStateTouching, heldX, heldY);
        } else {
            push(i, s.trackingID,
                 report == ContactClassifier::Report::resting ? MTTouchStateResting : MTTouchStateTouching,
                 s.x, s.y);
        }
        s.shownID = s.trackingID;
    }
}

void FrameAssembler::emitPointer(double time) {
    const Slot& s = slots_[0];
    int fingers = 0;
    const bool touching = layout_.touchButton ? touching_ : toolMask_ != 0;
    if (touching && s.hasX && s.hasY) {
        fingers = 1;
        // The highest set bit from 5 down to 2 gives the finger count, and the count is 1 when
        // none is set. A mask of 8 gives 3 fingers.
        for (int n = 5; n > 1; --n)
            if (toolMask_ & (1u << n)) {
                fingers = n;
                break;
            }
        const float x = toUnit(s.x, layout_.x);
        const float y = 1.0f - toUnit(s.y, layout_.y);
        // Steps of 8 leave each contact the ids base+0..base+4 without overlapping the next
        // contact's ids. The 30-bit mask keeps ids non-negative: after 0x3ffffff8 the next base is
        // 0.
        if (pointerID_ < 0) {
            pointerID_ = nextPointerID_;
            nextPointerID_ = (nextPointerID_ + 8) & 0x3fffffff;
            classifier_.land(0, time, x, y, 0, s.x, s.y);
            pointerReport_ = ContactClassifier::Report::touching;
        }
        // The pointer of several fingers is where their box is: only one finger's moves are judged.
        if (fingers == 1 || pointerReport_ != ContactClassifier::Report::touching)
            pointerReport_ = classifier_.judge(0, time, x, y, s.x, s.y, MT_TOOL_FINGER, 0, 0, false);
    }
    // Extra fingers of a one-pointer pad share the pointer's position: their count is what is known.
    for (int k = fingers; k < shownFingers_; ++k)
        push(0, pointerID_ + k, MTTouchStateLifted, s.x, s.y);
    // Fingers that left since the last frame were lifted before this line. Going from 3 fingers to
    // 1 lifts base+1 and base+2, while pointerID_ still holds the base.
    const bool held = pointerReport_ == ContactClassifier::Report::held;
    const auto [heldX, heldY] = classifier_.heldAt(0);
    for (int k = 0; k < fingers; ++k)
        push(0, pointerID_ + k,
             pointerReport_ == ContactClassifier::Report::resting ? MTTouchStateResting
                                                                  : MTTouchStateTouching,
             held ? heldX : s.x, held ? heldY : s.y);
    shownFingers_ = fingers;
    if (fingers == 0) {
        // The classifier is lifted only if a pointer had landed. The cleared id makes the next
        // touch take a new base.
        if (pointerID_ >= 0) classifier_.lift(0);
        pointerID_ = -1;
    }
}

bool FrameAssembler::finishFrame(double time) {
    if (dropping_) {
        dropping_ = false;
        return false;
    }
    count_ = 0;
    if (pointerMode_)
        emitPointer(time);
    else
        emitSlots(time);
    // An empty frame is emitted once after a non-empty one, and further empty reports are
    // swallowed. lastWasEmpty_ starts true, so no empty frame comes before the first contact.
    if (count_ == 0 && lastWasEmpty_) return false;
    return stamp(time);
}

bool FrameAssembler::stamp(double time) {
    lastWasEmpty_ = count_ == 0;
    timestamp_ = time;
    // frameNumber_ is unsigned, so the increment wraps without overflow.
    ++frameNumber_;
    const std::int32_t number = frameNumber();
    for (int i = 0; i < count_; ++i) {
        records_[static_cast<std::size_t>(i)].frame = number;
        records_[static_cast<std::size_t>(i)].timestamp = time;
    }
    return true;
}

bool FrameAssembler::liftAll(double time) {
    count_ = 0;
    dropping_ = false;
    if (pointerMode_) {
        for (int k = 0; k < shownFingers_; ++k)
            push(0, pointerID_ + k, MTTouchStateLifted, slots_[0].x, slots_[0].y);
        shownFingers_ = 0;
        pointerID_ = -1;
        classifier_.lift(0);
        touching_ = false;
        toolMask_ = 0;
    } else {
        for (int i = 0; i < slotCount_; ++i) {
            Slot& s = slots_[static_cast<std::size_t>(i)];
            if (s.shownID >= 0) {
                // If the slot still holds the shown id, the finger leaves from its live position,
                // otherwise from the position saved when its id changed.
                const bool still = s.trackingID == s.shownID;
                push(i, s.shownID, MTTouchStateLifted, still ? s.x : s.liftedX, still ? s.y : s.liftedY);
            }
            s.shownID = -1;
            s.trackingID = -1;
            classifier_.lift(i);
        }
    }
    // With nothing lifted, nothing is stamped, so the frame number and the empty-frame state are
    // left unchanged.
    return count_ > 0 && stamp(time);
}

} // namespace sorrelwick::multitouch
