// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace sorrelwick {

/// Whether mouse movement moves the on-screen pointer. Detached, the pointer stays where it is
/// while the hand moves (a slide along an edge should not drag it along).
class PointerAssociation {
public:
    virtual ~PointerAssociation() = default;
    /// false detaches the pointer from the mouse, true attaches it again. Main thread.
    virtual void associateMouseAndCursorPosition(bool connected) = 0;
};

} // namespace sorrelwick
