// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/overlays/OverlayStack.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace sorrelwick::overlay {

namespace {

// window is not owned; join and leave keep the list in step with the live widgets.
struct Member {
    QWidget* window;
    Layer layer;
};

std::vector<Member>& members() {
    static std::vector<Member> all;
    return all;
}

/// The screen number of $DISPLAY (":0.1" gives 1), 0 when it names none.
int screenNumber() {
    const char* display = std::getenv("DISPLAY");
    if (!display) return 0;
    const std::string name(display);
    const auto colon = name.rfind(':');
    // The dot is searched for only after the last colon, so a dot in the host name is not used:
    // "h.x:0" gives 0.
    const auto dot = name.find('.', colon == std::string::npos ? 0 : colon);
    return dot == std::string::npos ? 0 : std::atoi(name.c_str() + dot + 1);
}

} // namespace

void join(QWidget& window, Layer layer) {
    // Leaving first keeps a single entry per window, so joining twice just takes the newer layer.
    leave(window);
    members().push_back({&window, layer});
}

void leave(QWidget& window) {
    auto& all = members();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Member& m) { return m.window == &window; }),
              all.end());
}

void raise(QWidget& window) {
    window.raise();
    const auto& all = members();
    const auto self =
        std::find_if(all.begin(), all.end(), [&](const Member& m) { return m.window == &window; });
    if (self == all.end()) return;
    // Re-raises the shown windows of each higher layer, lowest first. Raising a HUD puts shown
    // eye-break windows back on top; raising an eye-break window re-raises nothing.
    for (auto layer : {Layer::glow, Layer::hud, Layer::eyeBreak}) {
        if (layer <= self->layer) continue;
        for (const Member& m : all)
            if (m.layer == layer && m.window->isVisible()) m.window->raise();
    }
}

bool compositorRunning() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    // With no X11 connection (another platform, or no application yet) the answer is true.
    if (!c) return true;
    // Not kept: an atom belongs to one server, and a process may see more than one (tests do).
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber());
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    // If the atom request fails, the compositor is taken to be running.
    if (!atom) return true;
    const xcb_atom_t selection = atom->atom;
    // xcb allocates its replies with malloc, so they are released with free.
    std::free(atom);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    // If the owner request fails, the compositor is again taken to be running.
    if (!owner) return true;
    const bool running = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return running;
}

} // namespace sorrelwick::overlay
