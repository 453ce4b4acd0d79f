// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Screens.h"

namespace sorrelwick {

/// Screens and a pointer a test lays out.
class FakeScreens final : public Screens {
public:
    std::vector<ScreenInfo> screens() override { return list; }
    std::optional<ScreenInfo> mainScreen() override { return main; }
    Point mouseLocation() override { return mouse; }

    /// One screen of this frame, the main one, with a visible frame `inset` from the bottom and the
    /// top (a dock and a menu bar); the pointer in its middle.
    static FakeScreens single(Rect frame, double bottomInset = 0, double topInset = 0) {
        FakeScreens s;
        ScreenInfo info{frame, Rect(frame.minX(), frame.minY() + bottomInset, frame.width(),
                                    frame.height() - bottomInset - topInset)};
        s.list = {info};
        s.main = info;
        s.mouse = {frame.midX(), frame.midY()};
        return s;
    }

    std::vector<ScreenInfo> list;
    std::optional<ScreenInfo> main;
    Point mouse;
};

} // namespace sorrelwick
