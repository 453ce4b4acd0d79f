// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Signal.h"
#include "engine/HUDKind.h"
#include "ui/RedrawOnChange.h"

#include <QWidget>

#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QStackedLayout;

namespace sorrelwick {

class CapsuleBar;
class HUDModel;
class SymbolLabel;

/// The vertical level meter of a volume or brightness request: the number (or "Muted"), the
/// bar, the control's symbol and the fine-mode mark.
class LevelHUD final : public QWidget {
public:
    explicit LevelHUD(QWidget* parent = nullptr);

    void set(EdgeControl control, float value, bool muted, bool fine);

    /// The control's symbol at this value (first match: muted, then the level thresholds).
    static std::string_view symbolFor(EdgeControl control, float value, bool muted);

private:
    QLabel* number_;
    CapsuleBar* bar_;
    SymbolLabel* symbol_;
    QLabel* quarter_;
};

/// The HUD's content: a card with a symbol, a title and a subtitle; the keyboard light's bar; or
/// a level meter. Follows its model, redrawing once per burst of changes.
class HUDView final : public QWidget {
public:
    enum class Layout { card, keyboardBar, meter };

    explicit HUDView(HUDModel& model, QWidget* parent = nullptr);
    ~HUDView() override;
    HUDView(const HUDView&) = delete;
    HUDView& operator=(const HUDView&) = delete;

    /// Reads the model now (changes are otherwise picked up on the next turn of the event loop).
    void refresh();
    Layout layout() const { return layout_; }

    /// A level × 100, rounded half away from zero, without a sign.
    static QString percent(float level);

private:
    void showCard(const HUDKind::Media& media);
    void showKeyboard(const HUDKind::Level& level);

    HUDModel& model_;
    std::optional<RedrawOnChange> redraw_;
    Layout layout_ = Layout::card;

    QStackedLayout* pages_;
    QWidget* card_;
    SymbolLabel* cardSymbol_;
    QLabel* title_;
    QLabel* subtitle_;
    QWidget* keyboard_;
    SymbolLabel* keyboardSymbol_;
    CapsuleBar* keyboardBar_;
    QLabel* keyboardValue_;
    LevelHUD* meter_;
};

} // namespace sorrelwick
