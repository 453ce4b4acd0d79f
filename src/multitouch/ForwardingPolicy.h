// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multitouch/FrameAssembler.h"
#include "platform/FrameVerdict.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace sorrelwick::multitouch {

using sorrelwick::FrameVerdict;

/// Physical button events, asked as the mouse event tap asks (values of EventTap::EventType).
enum class ButtonEvent : std::int32_t { press = 1, release = 2, drag = 6 };

/// Where forwarded frames go: the pad's virtual clone. Each call is one whole frame ending in
/// SYN_REPORT.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void write(std::span<const InputEvent> frame) = 0;
};

/// The state of a pad as its events describe it: slots, absolute axes, buttons.
struct PadState {
    static constexpr int slots = FrameAssembler::maxSlots;
    static constexpr std::uint16_t mtFirst = 0x30; // ABS_MT_TOUCH_MAJOR
    static constexpr int mtAxes = 14;              // up to ABS_MT_TOOL_Y
    static constexpr std::uint16_t keyFirst = 0x100;
    static constexpr int keyCount = 0x60;

    PadState();
    void apply(const InputEvent& e);
    bool key(std::uint16_t code) const { return keys[code - keyFirst]; }
    bool touching() const;
    friend bool operator==(const PadState&, const PadState&) = default;

    std::array<std::array<std::int32_t, mtAxes>, slots> mt{};
    std::array<std::int32_t, 0x2f> abs{}; // codes below ABS_MT_SLOT
    std::bitset<keyCount> keys;
    std::int32_t slot = 0;
};

/// Decides, frame by frame, what of a grabbed touchpad reaches its clone. The reader feeds every
/// event, then ends each frame with the recogniser's verdict; the physical left button is withheld
/// or passed by `question`. Everything the clone is told is tracked, so after any gap (held,
/// dropped, frozen) the next forwarded frame carries exactly the difference to the pad's real
/// state and the desktop never sees a finger or button it cannot lift.
///
/// Reader thread only, except `setPointerAssociated`, which any thread may call.
class ForwardingPolicy {
public:
    using Question = std::function<bool(ButtonEvent)>;
    /// The longest a touch is kept back while it may still become a gesture: as long as a tap can
    /// last for the desktop's tap-to-click (libinput's tap time-out is 180 ms). A touch still
    /// resting after that is let out, so pointing that starts in a band moves the pointer at once
    /// after it; a held touch that ends sooner goes out whole, as the tap it was.
    static constexpr double holdBound = 0.18;
    static constexpr double replayableTouch = holdBound;
    /// The clone's events carry the time they are written: a touch let out late and lifted sooner
    /// than this after it reached the clone would read as a tap there (180 ms, with 20 ms for the
    /// gap between the pad's clock and the write), so the clone keeps it down and still until then.
    static constexpr double cloneTapTime = 0.2;

    ForwardingPolicy(FrameSink& sink, Question question);

    /// The pad's state when forwarding begins; the clone starts with no finger and no button.
    void seed(const PadState& device);

    /// One event read from the pad (SYN_DROPPED is skipped: libevdev's sync delta follows it).
    /// True at SYN_REPORT: the frame is complete and waits for `endFrame`.
    bool event(const InputEvent& e);
    /// Ends the frame just completed with the recogniser's verdict on it.
    void endFrame(FrameVerdict verdict);
    bool frameWaiting() const { return waiting_; }

    /// Sends the clone a frame lifting every finger and button it holds (before ungrab or destroy).
    void liftAll(double time);

    /// When `tick` has work without a frame from the pad (a held touch to let out, a late lift),
    /// on the pad's clock; empty when nothing waits. A still finger sends no frames.
    std::optional<double> deadline() const;
    /// Time has reached `now` with no frame from the pad: lets out what has been held too long and
    /// lifts what the clone was keeping down.
    void tick(double now);

    void setPointerAssociated(bool associated);
    bool pointerAssociated() const { return associated_.load(std::memory_order_relaxed); }

    /// Frames kept back now.
    std::size_t heldFrames() const { return heldFrames_; }
    const PadState& device() const { return device_; }
    const PadState& clone() const { return clone_; }

private:
    bool ask(ButtonEvent e) const { return question_ && question_(e); }
    void filterButton(std::span<const InputEvent> in, std::vector<InputEvent>& out);
    void hold(double time);
    void flushHeld(double time);
    void dropHeld();
    void forwardCurrent(double time);
    void writeDiff(double time);
    void writeLift(double time);
    bool keepStill(double time);
    void endTouch();
    void write(std::span<const InputEvent> frame);
    bool releasedSinceGestureBegan() const;

    FrameSink& sink_;
    Question question_;
    PadState device_;
    PadState clone_;
    std::vector<InputEvent> pending_; // the frame being read, as read
    std::vector<InputEvent> current_; // the frame being decided, button filtered
    std::vector<InputEvent> held_;    // held frames, each ending in SYN_REPORT
    std::vector<InputEvent> out_;
    std::size_t heldFrames_ = 0;
    double heldSince_ = 0;
    bool holding_ = false;
    bool heldFromSync_ = true;
    bool diverged_ = false; // the clone differs from what it should show
    bool waiting_ = false;
    bool forwardButton_ = false;  // the physical press in progress reaches the clone
    bool pressedThrough_ = false; // a press of this touch reached the clone
    bool inGesture_ = false;
    bool letOut_ = false;          // this touch was held past the bound and then forwarded
    double cloneTouchSince_ = 0;   // when a touch let out late reached the clone
    std::optional<double> liftAt_; // the clone keeps such a touch down and still until then
    std::atomic<bool> associated_{true};
    std::atomic<std::uint32_t> releases_{0};
    std::uint32_t releasesAtGesture_ = 0;
};

} // namespace sorrelwick::multitouch
