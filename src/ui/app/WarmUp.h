// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace sorrelwick {

/// Lays out and draws `view` once into a picture, never on screen, then deletes it: what a view's
/// first showing in a process would load (fonts, style, icons, glyphs) is loaded after that, so the
/// real first window opens as fast as later ones.
void warmUp(QWidget* view);

} // namespace sorrelwick
