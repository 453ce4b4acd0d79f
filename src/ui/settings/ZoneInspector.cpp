// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/ZoneInspector.h"

#include "model/Preferences.h"
#include "settings/ZoneModel.h"
#include "ui/menu/MenuStyle.h"
#include "ui/menu/SwitchButton.h"
#include "ui/menu/WrappingLabel.h"
#include "ui/settings/ActionEditor.h"
#include "ui/settings/SlidePicker.h"
#include "ui/settings/SymbolChip.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace sorrelwick {

namespace {

// Every text the inspector shows besides the zone's own title and gesture (ZoneInfo).
namespace text {
// Each string here becomes a QString through menu::text where it is used, so the texts stay in one
// place apart from the zone's own title and gesture.
constexpr std::string_view slidingHere = "Sliding here";
constexpr std::string_view swipeLeft = "Swipe left";
constexpr std::string_view swipeRight = "Swipe right";
constexpr std::string_view doubleTap = "Double-tap  (2\u00d7)";
constexpr std::string_view tripleTap = "Triple-tap  (3\u00d7)";
constexpr std::string_view clicking = "Clicking works as well as tapping.";
constexpr std::string_view threeFingerTap = "Three-finger tap";
constexpr std::string_view threeFingerCaption =
    "If a three-finger tap also clicks the middle button, change what a three-finger tap does in your "
    "desktop's touchpad settings.";
constexpr std::string_view swipeIn = "Swipe in";
// swipeInBefore and swipeInAfter surround the edge's raw value in the swipe-in caption, which
// reads "Put a finger on the " + edge + " edge and flick it…".
constexpr std::string_view swipeInBefore = "Put a finger on the ";
constexpr std::string_view swipeInAfter =
    " edge and flick it quickly toward the middle. Slow moves stay normal pointing.";
constexpr std::string_view copyScreenshots = "Copy screenshots instead of saving";
// ideaBefore and ideaAfter surround the suggested action's label, lowered to small letters, in the
// idea caption that redraw writes.
constexpr std::string_view ideaBefore = "Idea: ";
constexpr std::string_view ideaAfter = ".";
// Appended to the slide target's own direction text in redrawSlideCaptions.
constexpr std::string_view worksInApp = ". Works in the app you're using.";
constexpr std::string_view raiseSideways = "Slide right to raise, left to lower.";
constexpr std::string_view raiseUpDown = "Slide up to raise, down to lower.";
constexpr std::string_view smallSteps = "Tip: hold Shift+Alt while sliding for small steps.";
} // namespace text

/// The zone's title, on one line where a slightly smaller size lets it ("Swipe in from bottom" in
/// a narrow column), wrapped and never cut where even that is too wide.
class ZoneTitle final : public QLabel {
public:
    // fit shrinks the font one pixel at a time from largest to no less than smallest; past that
    // the text wraps.
    static constexpr int largest = 15;
    static constexpr int smallest = 13;

    // Word wrap with a Minimum vertical policy lets the label take as many lines as the text needs
    // at its width.
    explicit ZoneTitle(QWidget* parent) : QLabel(parent) {
        setWordWrap(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        setFont(menu::font(largest, QFont::DemiBold));
    }
    void setTitle(const QString& title) {
        setText(title);
        fit();
    }

protected:
    // The base class runs first so contentsRect is already the new size when fit measures the
    // room.
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    void fit() {
        const int room = contentsRect().width();
        // Before the first layout the room can be zero, and the loop would then shrink every title
        // to smallest.
        if (room <= 0) return;
        // Each fit starts again at largest, so a column that widens lets the title grow back. With
        // a room of 200 and advances of 205 at 15 and 198 at 14, the loop stops at 14.
        QFont f = menu::font(largest, QFont::DemiBold);
        // A line the size of its room still wraps: a pixel to spare.
        while (f.pixelSize() > smallest && QFontMetrics(f).horizontalAdvance(text()) >= room)
            f.setPixelSize(f.pixelSize() - 1);
        // Setting the same font again would still raise a font change and ask for a new layout.
        if (font() != f) setFont(f);
        // Runs after the font is settled, so the height is fitted to the final font at the label's
        // full width.
        WrappingLabel::fitHeight(*this, width());
    }
};

/// The bottom edge's and the three-finger tap's actions are plain fields of the map.
Binding<GestureAction> fieldBinding(Preferences& prefs, GestureAction GestureMap::*field) {
    // The getter reads the one field through the member pointer. The setter copies the whole map,
    // replaces that field and writes the map back with setMap. Both lambdas hold prefs by
    // reference, so the binding must not outlive it.
    return {[&prefs, field] { return prefs.map().*field; },
            [&prefs, field](GestureAction action) {
                GestureMap map = prefs.map();
                map.*field = std::move(action);
                prefs.setMap(std::move(map));
            }};
}

} // namespace

// Builds the header first, then the sections for the kind of zone, then the screenshot row, and
// finally a stretch; the values are filled in by redraw, not here.
ZoneInspector::ZoneInspector(Preferences& prefs, PadZone zone, QWidget* parent)
    : QWidget(parent), prefs_(prefs), zone_(zone) {
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(18);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // A 40-pixel square chip with corner radius 10 and an 18-pixel symbol.
    icon_ = new SymbolChip(40, 10, 18, header);
    icon_->setObjectName(QStringLiteral("icon"));
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    title_ = new ZoneTitle(header);
    title_->setObjectName(QStringLiteral("title"));
    names->addWidget(title_);
    gesture_ = menu::label(QString(), menu::caption(), header);
    gesture_->setObjectName(QStringLiteral("gesture"));
    menu::makeSecondary(*gesture_);
    names->addWidget(gesture_);
    row->addLayout(names, 1);
    isOn_ = new SwitchButton(header);
    isOn_->setObjectName(QStringLiteral("isOn"));
    // The switch only writes the setting; its checked state and the icon are set back by redraw.
    connect(isOn_, &QAbstractButton::clicked, this, [this](bool on) { isOnBinding(prefs_, zone_).set(on); });
    row->addWidget(isOn_, 0, Qt::AlignVCenter);
    stack_->addWidget(header);

    // Any zone with a slide edge is treated as a slide zone before the other kinds are tried; a
    // zone that matches none gets only the header and the screenshot row.
    if (std::optional<SlideEdge> edge = zone.slideEdge()) {
        addSection(menu::text(text::slidingHere), new SlidePicker(slideBinding(prefs_, *edge), this));
        // Both slide captions start empty; redrawSlideCaptions fills them. A non-null captionA_ is
        // also what tells redraw that this is a slide zone.
        captionA_ = addCaption({}, "captionA");
        captionB_ = addCaption({}, "captionB");
    } else if (zone.getIf<PadZone::Bottom>()) {
        addSection(menu::text(text::swipeLeft),
                   new ActionEditor(fieldBinding(prefs_, &GestureMap::swipeLeft), this));
        addSection(menu::text(text::swipeRight),
                   new ActionEditor(fieldBinding(prefs_, &GestureMap::swipeRight), this));
        addSection(menu::text(text::doubleTap),
                   new ActionEditor(fieldBinding(prefs_, &GestureMap::bottomDoubleTap), this));
    } else if (auto corner = zone.getIf<PadZone::AtCorner>()) {
        // false picks the double-tap's action and true the triple-tap's, the same order
        // zoneActions returns.
        addSection(menu::text(text::doubleTap),
                   new ActionEditor(cornerBinding(prefs_, corner->corner, false), this));
        addSection(menu::text(text::tripleTap),
                   new ActionEditor(cornerBinding(prefs_, corner->corner, true), this));
        addCaption(menu::text(text::clicking));
    } else if (zone.getIf<PadZone::Fingers>()) {
        addSection(menu::text(text::threeFingerTap),
                   new ActionEditor(fieldBinding(prefs_, &GestureMap::threeFingerTap), this));
        addCaption(menu::text(text::threeFingerCaption));
    } else if (auto in = zone.getIf<PadZone::SwipeIn>()) {
        addSection(menu::text(text::swipeIn), new ActionEditor(swipeInBinding(prefs_, in->edge), this));
        addCaption(menu::text(text::swipeInBefore) + menu::text(in->edge.rawValue()) +
                   menu::text(text::swipeInAfter));
        // The idea caption's text is set in redraw, and it shows only while the swipe-in action is
        // unset.
        idea_ = addCaption({}, "idea");
    }

    // Slide zones hold no GestureAction (zoneActions returns nothing for them), so they get no
    // screenshot row. Other zones get one that redraw hides unless one of their actions takes a
    // screenshot.
    if (!zone.slideEdge()) {
        screenshot_ = new QWidget(this);
        screenshot_->setObjectName(QStringLiteral("screenshot"));
        auto* line = new QHBoxLayout(screenshot_);
        line->setContentsMargins(0, 0, 0, 0);
        auto* text = menu::label(menu::text(text::copyScreenshots), menu::callout(), screenshot_);
        text->setObjectName(QStringLiteral("label"));
        line->addWidget(text, 1, Qt::AlignVCenter);
        screenshotSwitch_ = new SwitchButton(screenshot_);
        screenshotSwitch_->setObjectName(QStringLiteral("screenshotSwitch"));
        // Gives the switch the label's words as its accessible name.
        screenshotSwitch_->setAccessibleName(text->text());
        connect(screenshotSwitch_, &QAbstractButton::clicked, this,
                [this](bool on) { prefs_.setScreenshotToClipboard(on); });
        line->addWidget(screenshotSwitch_, 0, Qt::AlignVCenter);
        stack_->addWidget(screenshot_);
    }
    // Keeps the sections at the top when the inspector is taller than its content.
    stack_->addStretch(1);

    // The first redraw runs at once so the controls show the current settings; after that, redraw_
    // ties each further redraw to prefs_.willChange.
    redraw();
    redraw_.emplace(this, prefs_.willChange, [this] { redraw(); });
}

ZoneInspector::~ZoneInspector() = default;

// Recorded so that redraw refreshes the editor. The picker overload keeps only one picker, the
// last one added.
void ZoneInspector::addSection(const QString& label, ActionEditor* editor) {
    actionEditors_.push_back(editor);
    addSectionWidget(label, editor);
}

void ZoneInspector::addSection(const QString& label, SlidePicker* picker) {
    slidePicker_ = picker;
    addSectionWidget(label, picker);
}

// The editor was made with the inspector as its parent and is moved under its section here. An
// 11-pixel demi-bold secondary label sits 6 above it.
void ZoneInspector::addSectionWidget(const QString& label, QWidget* editor) {
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("section"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* name = menu::label(label, menu::font(11, QFont::DemiBold), section);
    name->setObjectName(QStringLiteral("label"));
    menu::makeSecondary(*name);
    column->addWidget(name);
    editor->setParent(section);
    editor->setObjectName(QStringLiteral("editor"));
    column->addWidget(editor);
    stack_->addWidget(section);
}

QLabel* ZoneInspector::addCaption(const QString& text, const char* name) {
    auto* caption = new WrappingLabel(text, this);
    caption->setObjectName(QString::fromLatin1(name));
    caption->setFont(menu::caption());
    menu::makeSecondary(*caption);
    stack_->addWidget(caption);
    return caption;
}

// The order follows the sections: a corner gives its double-tap then its triple-tap, the bottom
// edge gives left, right, then double-tap. Slide zones and unmatched zones give an empty list.
std::vector<GestureAction> ZoneInspector::zoneActions() const {
    const GestureMap& map = prefs_.map();
    if (auto corner = zone_.getIf<PadZone::AtCorner>())
        return {map.corner(corner->corner, false), map.corner(corner->corner, true)};
    if (auto in = zone_.getIf<PadZone::SwipeIn>()) return {map.swipeInAction(in->edge)};
    if (zone_.getIf<PadZone::Bottom>()) return {map.swipeLeft, map.swipeRight, map.bottomDoubleTap};
    if (zone_.getIf<PadZone::Fingers>()) return {map.threeFingerTap};
    return {};
}

// isOn_ comes first in the tree but is skipped here and appended last. Widgets that belong to
// another window are left out.
std::vector<QWidget*> ZoneInspector::tabStops() const {
    std::vector<QWidget*> stops;
    // In the order of the tree, which is the order they are laid out in.
    for (QWidget* w : findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) && w != isOn_ && w->window() == window()) stops.push_back(w);
    stops.push_back(isOn_);
    return stops;
}

void ZoneInspector::redraw() {
    const ZoneInfo zoneInfo = info(prefs_, zone_);
    // An off zone shows the "hand.tap" symbol instead of its own, still in the zone's colour.
    icon_->setSymbol(zoneInfo.isOn ? zoneInfo.symbol : "hand.tap", menu::qcolor(zoneInfo.color));
    // title_ is always the ZoneTitle made in the constructor, so the static_cast holds.
    static_cast<ZoneTitle*>(title_)->setTitle(menu::text(zoneInfo.title));
    gesture_->setText(menu::text(zoneInfo.gesture));
    isOn_->setChecked(zoneInfo.isOn);
    isOn_->setAccessibleName(menu::text(zoneInfo.title));
    // A preset, a reset, the header switch or the menu may have changed what the editors show.
    for (ActionEditor* editor : actionEditors_)
        editor->refresh();
    if (slidePicker_) slidePicker_->refresh();

    if (captionA_) redrawSlideCaptions();
    if (idea_) {
        // idea_ exists only for swipe-in zones, so getIf is never null here.
        const PadEdge edge = zone_.getIf<PadZone::SwipeIn>()->edge;
        const bool set = prefs_.map().swipeInAction(edge).isSet();
        idea_->setText(menu::text(text::ideaBefore) + menu::text(suggested(edge).label()).toLower() +
                       menu::text(text::ideaAfter));
        idea_->setVisible(!set);
    }
    // The row shows when any of the zone's actions is a screenshot: for the bottom edge, a
    // screenshot on swipe right alone is enough. The switch is still updated while the row is
    // hidden.
    if (screenshot_) {
        bool shows = false;
        for (const GestureAction& action : zoneActions())
            shows = shows || action.kind.isScreenshot();
        screenshotSwitch_->setChecked(prefs_.screenshotToClipboard());
        screenshot_->setVisible(shows);
    }
}

void ZoneInspector::redrawSlideCaptions() {
    const SlideEdge edge = *zone_.slideEdge();
    const SlideTarget target = prefs_.map().slide(edge);
    // Only the top edge slides sideways; the other slide edges move up and down.
    const bool horizontal = edge == SlideEdge::top;
    QString a;
    // Caption A is the target's own direction text when it has one. Otherwise any target other
    // than off gets the generic raise/lower line. Off leaves the caption empty, which hides it.
    if (std::optional<std::string> directions = target.directions(horizontal))
        a = menu::text(*directions) + menu::text(text::worksInApp);
    else if (target != SlideTarget::off)
        a = horizontal ? menu::text(text::raiseSideways) : menu::text(text::raiseUpDown);
    captionA_->setText(a);
    captionA_->setVisible(!a.isEmpty());
    captionB_->setText(menu::text(text::smallSteps));
    // The Shift+Alt tip shows only for targets that have a level.
    captionB_->setVisible(target.level().has_value());
}

} // namespace sorrelwick
