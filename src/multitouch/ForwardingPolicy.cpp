// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/ForwardingPolicy.h"

#include <linux/input-event-codes.h>

namespace sorrelwick::multitouch {

namespace {

constexpr int trackingAxis = ABS_MT_TRACKING_ID - PadState::mtFirst;

bool isReport(const InputEvent& e) {
    return e.type == EV_SYN && e.code == SYN_REPORT;
}

} // namespace

PadState::PadState() {
    for (auto& s : mt)
        s[trackingAxis] = -1;
}

void PadState::apply(const InputEvent& e) {
    if (e.type == EV_ABS) {
        if (e.code == ABS_MT_SLOT) {
            slot = e.value;
        } else if (e.code >= mtFirst && e.code < mtFirst + mtAxes) {
            if (slot >= 0 && slot < slots) mt[static_cast<std::size_t>(slot)][e.code - mtFirst] = e.value;
        } else if (e.code < abs.size()) {
            abs[e.code] = e.value;
        }
    } else if (e.type == EV_KEY && e.code >= keyFirst && e.code < keyFirst + keyCount && e.value != 2) {
        keys[e.code - keyFirst] = e.value != 0;
    }
}

bool PadState::touching() const {
    for (const auto& s : mt)
        if (s[trackingAxis] >= 0) return true;
    return key(BTN_TOUCH) || key(BTN_TOOL_FINGER) || key(BTN_TOOL_DOUBLETAP) || key(BTN_TOOL_TRIPLETAP) ||
           key(BTN_TOOL_QUADTAP) || key(BTN_TOOL_QUINTTAP);
}

ForwardingPolicy::ForwardingPolicy(FrameSink& sink, Question question)
    : sink_(sink), question_(std::move(question)) {
    pending_.reserve(256);
    current_.reserve(256);
    held_.reserve(1024);
    out_.reserve(256);
}

void ForwardingPolicy::seed(const PadState& device) {
    device_ = device;
    clone_ = PadState();
    clone_.abs = device.abs;
    clone_.slot = device.slot;
    diverged_ = !(clone_ == device_);
}

bool ForwardingPolicy::event(const InputEvent& e) {
    if (e.type == EV_SYN) {
        if (e.code != SYN_REPORT) return false;
        pending_.push_back(e);
        waiting_ = true;
        return true;
    }
    device_.apply(e);
    pending_.push_back(e);
    return false;
}

void ForwardingPolicy::setPointerAssociated(bool associated) {
    if (associated_.exchange(associated) != associated && associated)
        releases_.fetch_add(1, std::memory_order_relaxed);
}

bool ForwardingPolicy::releasedSinceGestureBegan() const {
    return releases_.load(std::memory_order_relaxed) != releasesAtGesture_;
}

// Decides the physical button's events of the frame and copies the frame without those withheld.
// A release follows its press: it reaches the clone exactly when the clone holds the button.
void ForwardingPolicy::filterButton(std::span<const InputEvent> in, std::vector<InputEvent>& out) {
    out.clear();
    bool cloneButton = clone_.key(BTN_LEFT);
    for (const InputEvent& e : in) {
        if (e.type == EV_KEY && e.code == BTN_LEFT && e.value != 2) {
            if (e.value != 0) {
                forwardButton_ = !ask(ButtonEvent::press);
                pressedThrough_ = pressedThrough_ || forwardButton_;
                if (!forwardButton_) continue;
                cloneButton = true;
            } else {
                ask(ButtonEvent::release); // clears the recogniser's mark either way
                forwardButton_ = false;
                if (!cloneButton) continue;
                cloneButton = false;
            }
        }
        out.push_back(e);
    }
}

void ForwardingPolicy::endFrame(FrameVerdict verdict) {
    if (!waiting_) return;
    waiting_ = false;
    const double time = pending_.back().time;
    bool moved = false;
    bool buttonEvent = false;
    for (const InputEvent& e : pending_) {
        moved = moved || e.type == EV_ABS;
        buttonEvent = buttonEvent || (e.type == EV_KEY && e.code == BTN_LEFT);
    }
    filterButton(pending_, current_);
    pending_.clear();
    const bool dragWithheld = moved && !buttonEvent && device_.key(BTN_LEFT) && ask(ButtonEvent::drag);
    if (liftAt_ && time >= *liftAt_) writeLift(time);

    // A click that passed makes the touch a click: what was held goes out, and the rest follows.
    if (pressedThrough_ && verdict == FrameVerdict::hold) verdict = FrameVerdict::pass;
    // Held as long as a tap can last, the touch is pointing until it shows itself a gesture.
    if (verdict == FrameVerdict::hold && (letOut_ || (holding_ && time >= heldSince_ + holdBound))) {
        if (!letOut_) {
            letOut_ = true;
            cloneTouchSince_ = time;
        }
        verdict = FrameVerdict::pass;
    }

    switch (verdict) {
    case FrameVerdict::hold:
        hold(time);
        return;
    case FrameVerdict::pass:
    case FrameVerdict::tapped:
        if (holding_) {
            if (verdict == FrameVerdict::pass) {
                // A rest that ends in the frame that crossed the bound goes out too, its lift kept
                // back as for any touch let out late.
                if (!letOut_ && time >= heldSince_ + replayableTouch) {
                    letOut_ = true;
                    cloneTouchSince_ = time;
                }
                flushHeld(time);
            } else {
                dropHeld();
            }
        }
        inGesture_ = false;
        break;
    case FrameVerdict::gestureFrozen:
    case FrameVerdict::gesture: {
        if (!inGesture_) {
            inGesture_ = true;
            releasesAtGesture_ = releases_.load(std::memory_order_relaxed);
        }
        const bool through =
            pointerAssociated() && (verdict == FrameVerdict::gesture || releasedSinceGestureBegan());
        if (holding_) {
            if (through)
                flushHeld(time);
            else
                dropHeld();
        }
        if (!through) {
            diverged_ = true;
            // A touch let out before it showed itself a gesture leaves the clone now; one that
            // reached it only lately stays down, still, until lifting it can no longer be a tap.
            if (clone_.touching() && !liftAt_) {
                const double due = letOut_ ? cloneTouchSince_ + cloneTapTime : time;
                if (due <= time)
                    writeLift(time);
                else
                    liftAt_ = due;
            }
            endTouch();
            return;
        }
        break;
    }
    }
    if (dragWithheld) {
        diverged_ = true;
    } else {
        forwardCurrent(time);
    }
    endTouch();
}

void ForwardingPolicy::endTouch() {
    if (device_.touching()) return;
    pressedThrough_ = false;
    letOut_ = false;
}

std::optional<double> ForwardingPolicy::deadline() const {
    std::optional<double> due = liftAt_;
    if (holding_ && !letOut_) {
        const double letOut = heldSince_ + holdBound;
        if (!due || letOut < *due) due = letOut;
    }
    return due;
}

void ForwardingPolicy::tick(double now) {
    if (waiting_) return;
    if (liftAt_ && now >= *liftAt_) writeLift(now);
    if (holding_ && !letOut_ && now >= heldSince_ + holdBound) {
        letOut_ = true;
        cloneTouchSince_ = now;
        flushHeld(now);
        if (diverged_) forwardCurrent(now);
    }
}

// True while the clone keeps a late touch down and still: nothing reaches it until the lift.
bool ForwardingPolicy::keepStill(double time) {
    if (!liftAt_ || time >= *liftAt_) return false;
    diverged_ = true;
    return true;
}

void ForwardingPolicy::hold(double time) {
    if (!holding_) {
        holding_ = true;
        heldSince_ = current_.empty() ? time : current_.front().time;
        heldFromSync_ = !diverged_;
    }
    held_.insert(held_.end(), current_.begin(), current_.end());
    ++heldFrames_;
}

void ForwardingPolicy::flushHeld(double time) {
    if (keepStill(time)) {
        dropHeld();
        return;
    }
    if (heldFromSync_) {
        std::size_t begin = 0;
        for (std::size_t i = 0; i < held_.size(); ++i)
            if (isReport(held_[i])) {
                write(std::span(held_).subspan(begin, i + 1 - begin));
                begin = i + 1;
            }
    } else {
        diverged_ = true; // the replay would not fit what the clone shows: catch up in one step
    }
    held_.clear();
    heldFrames_ = 0;
    holding_ = false;
}

void ForwardingPolicy::dropHeld() {
    held_.clear();
    heldFrames_ = 0;
    holding_ = false;
    diverged_ = true;
}

void ForwardingPolicy::forwardCurrent(double time) {
    // A touch that reached the clone late and lifts before the desktop's tap time would click there.
    if (letOut_ && !liftAt_ && !device_.touching() && clone_.touching() &&
        time < cloneTouchSince_ + cloneTapTime)
        liftAt_ = cloneTouchSince_ + cloneTapTime;
    if (keepStill(time)) return;
    if (diverged_) {
        writeDiff(time);
        diverged_ = false;
    } else {
        write(current_);
    }
}

// One frame that turns what the clone shows into what the pad shows (the button as decided).
void ForwardingPolicy::writeDiff(double time) {
    PadState target = device_;
    target.keys[BTN_LEFT - PadState::keyFirst] = device_.key(BTN_LEFT) && forwardButton_;
    // Where no finger is, on either side, the axes mean nothing: they are taken as they are.
    for (int s = 0; s < PadState::slots; ++s) {
        auto& from = clone_.mt[static_cast<std::size_t>(s)];
        const auto& to = target.mt[static_cast<std::size_t>(s)];
        if (from[trackingAxis] < 0 && to[trackingAxis] < 0) from = to;
    }
    if (!clone_.touching() && !target.touching()) clone_.abs = target.abs;
    out_.clear();
    std::int32_t slot = clone_.slot;
    for (int s = 0; s < PadState::slots; ++s) {
        const auto& from = clone_.mt[static_cast<std::size_t>(s)];
        const auto& to = target.mt[static_cast<std::size_t>(s)];
        if (from == to) continue;
        if (slot != s) out_.push_back({time, EV_ABS, ABS_MT_SLOT, s});
        slot = s;
        if (from[trackingAxis] != to[trackingAxis])
            out_.push_back({time, EV_ABS, ABS_MT_TRACKING_ID, to[trackingAxis]});
        for (int a = 0; a < PadState::mtAxes; ++a)
            if (a != trackingAxis && from[static_cast<std::size_t>(a)] != to[static_cast<std::size_t>(a)])
                out_.push_back({time, EV_ABS, static_cast<std::uint16_t>(PadState::mtFirst + a),
                                to[static_cast<std::size_t>(a)]});
    }
    if (slot != target.slot) out_.push_back({time, EV_ABS, ABS_MT_SLOT, target.slot});
    for (int k = 0; k < PadState::keyCount; ++k)
        if (clone_.keys[static_cast<std::size_t>(k)] != target.keys[static_cast<std::size_t>(k)])
            out_.push_back({time, EV_KEY, static_cast<std::uint16_t>(PadState::keyFirst + k),
                            target.keys[static_cast<std::size_t>(k)] ? 1 : 0});
    for (std::size_t c = 0; c < target.abs.size(); ++c)
        if (clone_.abs[c] != target.abs[c])
            out_.push_back({time, EV_ABS, static_cast<std::uint16_t>(c), target.abs[c]});
    if (out_.empty()) return;
    for (const InputEvent& e : current_)
        if (e.type == EV_MSC) out_.push_back(e);
    out_.push_back({time, EV_SYN, SYN_REPORT, 0});
    write(out_);
}

void ForwardingPolicy::write(std::span<const InputEvent> frame) {
    for (const InputEvent& e : frame)
        clone_.apply(e);
    sink_.write(frame);
}

void ForwardingPolicy::liftAll(double time) {
    held_.clear();
    heldFrames_ = 0;
    holding_ = false;
    forwardButton_ = false;
    pressedThrough_ = false;
    writeLift(time);
}

// Lifts every finger and button the clone holds; the next forwarded frame catches up with the pad.
void ForwardingPolicy::writeLift(double time) {
    liftAt_.reset();
    diverged_ = true;
    out_.clear();
    for (int s = 0; s < PadState::slots; ++s)
        if (clone_.mt[static_cast<std::size_t>(s)][trackingAxis] >= 0) {
            out_.push_back({time, EV_ABS, ABS_MT_SLOT, s});
            out_.push_back({time, EV_ABS, ABS_MT_TRACKING_ID, -1});
        }
    for (int k = 0; k < PadState::keyCount; ++k)
        if (clone_.keys[static_cast<std::size_t>(k)])
            out_.push_back({time, EV_KEY, static_cast<std::uint16_t>(PadState::keyFirst + k), 0});
    if (out_.empty()) return;
    out_.push_back({time, EV_SYN, SYN_REPORT, 0});
    write(out_);
}

} // namespace sorrelwick::multitouch
