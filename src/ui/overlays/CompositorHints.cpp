// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/overlays/CompositorHints.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace sorrelwick::overlay {

void askNoShadow(QWidget& window, NoShadow how) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window.winId());

    // Asked together, answered in one round trip; not kept, since atoms belong to one server.
    const std::array<const char*, 3> names{"_COMPTON_SHADOW", "_NET_WM_WINDOW_TYPE",
                                           "_NET_WM_WINDOW_TYPE_DND"};
    std::array<xcb_intern_atom_cookie_t, 3> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, 3> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
    }

    const std::uint32_t none = 0;
    if (atoms[0] != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atoms[0], XCB_ATOM_CARDINAL, 32, 1, &none);
    // Qt wrote its own type when it made the window (a utility window's) and writes it again only
    // when the window's flags change, which overlays' flags never do once made.
    if (how == NoShadow::propertyAndType && atoms[1] != XCB_ATOM_NONE && atoms[2] != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atoms[1], XCB_ATOM_ATOM, 32, 1, &atoms[2]);
    xcb_flush(c);
}

} // namespace sorrelwick::overlay
