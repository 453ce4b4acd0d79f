// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

namespace sorrelwick::contrast {

/// What text needs to be read (WCAG 2's figures): 4.5 to 1 over what is behind it, or 3 to 1 for
/// large text (24 px, or 18.66 px bold) and for symbols that carry meaning.
constexpr double text = 4.5;
constexpr double large = 3.0;

/// The contrast ratio of two colours, their alpha ignored: 1 for equal colours, 21 for black on white.
double ratio(const QColor& a, const QColor& b);

/// `top` with its alpha laid over the opaque `ground`.
QColor over(const QColor& top, const QColor& ground);

/// `accent` itself when it stands `needed` to 1 out from `ground`; else the least shade of it toward
/// black or white (whichever the ground leaves more room for) that does, so a zone's or a status's
/// colour keeps its hue where its text must be read. Opaque.
QColor readable(const QColor& accent, const QColor& ground, double needed = text);

} // namespace sorrelwick::contrast
