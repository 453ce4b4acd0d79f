// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/GeneralPane.h"

#include "actions/KeyboardBacklight.h"
#include "actions/Permissions.h"
#include "model/Preferences.h"
#include "ui/menu/MenuStyle.h"
#include "ui/menu/SwitchButton.h"
#include "ui/overlays/SymbolLabel.h"
#include "ui/settings/MakerSite.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/TabOrder.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorrelwick {

namespace {

// The tab's texts; the Privacy section keeps its own, beside the maker's name it is built with.
namespace text {
constexpr std::string_view openAtLogin = "Open at login";
constexpr std::string_view appearance = "Appearance";
constexpr std::string_view keyboardLight = "Keyboard light";
constexpr std::string_view keepLightOn = "Keep the keyboard light on";
constexpr std::string_view keepLightOnCaption =
    "The system turns it off after you stop typing for a while. This keeps it on while Sorrelwick runs. In "
    "bright light, the system may still dim it unless you turn off automatic keyboard brightness in your "
    "desktop's keyboard settings.";
constexpr std::string_view status = "Status";
constexpr std::string_view trackpad = "Touchpad";
constexpr std::string_view found = "Found";
constexpr std::string_view foundBefore = "Found: ";
constexpr std::string_view notFound = "Not found";
constexpr std::string_view lookAgain = "Look again";
constexpr std::string_view inputAccess = "Input access";
constexpr std::string_view granted = "Granted";
constexpr std::string_view missing = "Missing";
constexpr std::string_view allow = "Allow\u2026";
constexpr std::string_view showWelcome = "Show Welcome Again";
constexpr std::string_view resetGestures = "Reset All Gestures\u2026";
constexpr std::string_view version = "Version";
constexpr std::string_view website = "Website";
constexpr std::string_view devVersion = "dev";
constexpr std::string_view resetTitle = "Reset all gestures?";
constexpr std::string_view resetQuestion = "Reset all gestures to how Sorrelwick started?";
constexpr std::string_view reset = "Reset";
} // namespace text

// Widest a status text may be, in pixels, before it is cut with an ellipsis.
constexpr int longestStatus = 340;

SwitchButton* toggle(const char* name) {
    auto* b = new SwitchButton;
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

/// Holds a status row's value, replaced at each redraw.
QWidget* statusSlot(const char* name) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    return w;
}

// Takes items from the front until the layout is empty. Hiding and unparenting take the old widget
// off the screen and out of the slot at once, while deleteLater holds back the deletion until
// control returns to the event loop.
void fillSlot(QWidget& slot, QWidget* value) {
    QLayout* layout = slot.layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // The old value may be the button whose click is redrawing the pane.
        if (QWidget* old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        // Deletes only the layout item; its widget was already handed to deleteLater.
        delete item;
    }
    value->setParent(&slot);
    layout->addWidget(value);
}

/// A label of one link whose link takes the focus with the label, so that the focus shows at
/// once; a plain label would take a second Tab to reach its link.
class LinkLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // When focus arrives by Tab or Backtab, QLabel's own link stepping moves it onto the link,
    // forward or back; with one link both reach the same one. Focus by click is left as it is.
    void focusInEvent(QFocusEvent* event) override {
        QLabel::focusInEvent(event);
        const Qt::FocusReason reason = event->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            QLabel::focusNextPrevChild(reason == Qt::TabFocusReason);
    }
};

QString withoutScheme(std::string_view address) {
    QString text = menu::text(address);
    const qsizetype scheme = text.indexOf(QStringLiteral("://"));
    if (scheme >= 0) text.remove(0, scheme + 3);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace

// The login and input-access states are read once here and again by refresh on each show; the
// trackpad is read before the form is built so the first redraw has it.
GeneralPane::GeneralPane(Preferences& prefs, SettingsPorts ports, QWidget* parent)
    : QWidget(parent), prefs_(prefs), ports_(std::move(ports)), openAtLogin_(ports_.isLoginItemEnabled()),
      accessibility_(ports_.permissionsService().accessibilityGranted()),
      redraw_(this, prefs.willChange, [this] { redraw(); }) {
    readTrackpad();
    form::Page page = form::page(this);

    // 1. Open at login and appearance.
    auto* basics = new form::Section;
    login_ = toggle("openAtLogin");
    // Goes through setOpenAtLogin, which does nothing when the state is unchanged.
    connect(login_, &QAbstractButton::clicked, this, [this](bool on) { setOpenAtLogin(on); });
    basics->addRow(form::row(menu::text(text::openAtLogin), login_));
    QStringList looks;
    for (AppearanceMode mode : AppearanceMode::allCases())
        looks << menu::text(mode.label());
    appearance_ = new form::Segmented(looks);
    appearance_->setObjectName(QStringLiteral("appearance"));
    appearance_->setFixedWidth(220);
    // Maps the segment index to a case through allCases, the order the labels were listed in.
    appearance_->chosen = [this](int i) {
        prefs_.setAppearance(AppearanceMode::allCases()[static_cast<std::size_t>(i)]);
    };
    basics->addRow(form::row(menu::text(text::appearance), appearance_));
    page.column->addWidget(basics);

    // 2. Keyboard light, only where there is one.
    auto* light = new form::Section(menu::text(text::keyboardLight));
    // Kept so redraw can hide the whole section when there is no keyboard light.
    keyboardLight_ = light;
    keyboardLight_->setObjectName(QStringLiteral("keyboardLight"));
    keepLightOn_ = toggle("keepKeyboardLightOn");
    connect(keepLightOn_, &QAbstractButton::clicked, this,
            [this](bool on) { prefs_.setKeepKeyboardLightOn(on); });
    light->addRow(
        form::row(menu::text(text::keepLightOn), keepLightOn_, menu::text(text::keepLightOnCaption)));
    page.column->addWidget(light);

    // 3. Privacy.
    auto* privacy = new form::Section(QStringLiteral("Privacy"));
    privacy->setObjectName(QStringLiteral("privacy"));
    share_ = toggle("shareUsage");
    connect(share_, &QAbstractButton::clicked, this, [this](bool on) { prefs_.setShareUsage(on); });
    // A build without a usage server sends nothing: its switch stays off and cannot be turned on.
    share_->setEnabled(!ports_.makerDomain.empty());
    privacy->addRow(
        form::row(QStringLiteral("Share anonymous usage count"), share_, privacyCaption(ports_.makerDomain)));
    page.column->addWidget(privacy);

    // 4. Status.
    auto* statusSection = new form::Section(menu::text(text::status));
    // Both status slots stay empty until redraw fills them.
    trackpadStatus_ = statusSlot("trackpadStatus");
    statusSection->addRow(form::row(menu::text(text::trackpad), trackpadStatus_));
    accessibilityStatus_ = statusSlot("accessibilityStatus");
    statusSection->addRow(form::row(menu::text(text::inputAccess), accessibilityStatus_));
    page.column->addWidget(statusSection);

    // 5. The welcome window and the reset.
    auto* actions = new form::Section;
    auto* actionsContent = new QWidget;
    auto* actionsRow = new QHBoxLayout(actionsContent);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    auto* welcome = form::button(menu::text(text::showWelcome), "showWelcome", actionsContent);
    connect(welcome, &QPushButton::clicked, this, [this] { ports_.showOnboarding(); });
    actionsRow->addWidget(welcome);
    actionsRow->addStretch(1);
    auto* reset = form::button(menu::text(text::resetGestures), "resetGestures", actionsContent);
    connect(reset, &QPushButton::clicked, this, [this] { askReset(); });
    actionsRow->addWidget(reset);
    actions->addRow(form::freeRow(actionsContent));
    page.column->addWidget(actions);

    // 6. Version and website.
    auto* about = new form::Section;
    // An empty built version shows as "dev".
    auto* versionText = menu::label(version(SORRELWICK_BUILT_VERSION), menu::body());
    versionText->setObjectName(QStringLiteral("version"));
    menu::makeSecondary(*versionText);
    about->addRow(form::row(menu::text(text::version), versionText));
    const std::string address = SORRELWICK_WEBSITE;
    auto* link = new LinkLabel;
    link->setFont(menu::body());
    link->setObjectName(QStringLiteral("website"));
    link->setTextFormat(Qt::RichText);
    // Rich text takes the link colour when the text is set: set again whenever the palette changes.
    menu::followPalette(*link, [address](QWidget& w, const QPalette& p) {
        // arg with three strings fills %1, %2 and %3 in that order: the full address is the href,
        // the address without its scheme is the shown text, and the palette's link colour is the
        // style; both texts are HTML-escaped.
        static_cast<QLabel&>(w).setText(QStringLiteral("<a href=\"%1\" style=\"color: %3\">%2</a>")
                                            .arg(menu::text(address).toHtmlEscaped(),
                                                 withoutScheme(address).toHtmlEscaped(),
                                                 p.color(QPalette::Link).name()));
    });
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Opens the address captured by copy through the ports, ignoring the string the signal passes.
    connect(link, &QLabel::linkActivated, this, [this, address] { ports_.open(address); });
    about->addRow(form::row(menu::text(text::website), link));
    page.column->addWidget(about);
    page.column->addStretch(1);

    redraw();
}

// resetDialog_ holds the confirmation box only while it exists; when the box has closed and
// deleted itself the pointer is null and the delete does nothing.
GeneralPane::~GeneralPane() {
    delete resetDialog_.data();
}

// Builds one status value. When ok, it shows a green check and text and names itself for assistive
// tools as title and text. When not, it shows grey text and a fix button named by the title and
// described by the not-ok text. The object name tells the two apart.
QWidget* GeneralPane::status(const QString& title, bool ok, const QString& okText, const QString& notOkText,
                             const QString& fix, std::function<void()> action) {
    auto* w = new QWidget;
    w->setObjectName(ok ? QStringLiteral("ok") : QStringLiteral("notOk"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ok ? 5 : 10);
    const QString full = ok ? okText : notOkText;
    auto* text = menu::label(full, menu::body(), w);
    text->setObjectName(QStringLiteral("text"));
    // A device's name can be long: the row keeps to the form's width and the tooltip has it whole.
    const QString shown = text->fontMetrics().elidedText(full, Qt::ElideRight, longestStatus);
    if (shown != full) {
        text->setText(shown);
        text->setToolTip(full);
    }
    if (ok) {
        w->setAccessibleName(title + QStringLiteral(": ") + okText);
        auto* mark = new SymbolLabel(13, QFont::Normal, w);
        mark->setSymbol("checkmark.circle.fill");
        menu::setAccentText(*mark, form::green(), QPalette::Base);
        row->addWidget(mark);
        menu::setAccentText(*text, form::green(), QPalette::Base);
        row->addWidget(text);
        return w;
    }
    menu::makeSecondary(*text);
    row->addWidget(text);
    auto* b = form::button(fix, "fix", w);
    b->setAccessibleName(title);
    b->setAccessibleDescription(notOkText);
    // The button is the connection's context and the lambda owns the action, so both go when the
    // button is deleted at the next redraw.
    QObject::connect(b, &QPushButton::clicked, b, [action = std::move(action)] { action(); });
    row->addWidget(b);
    return w;
}

QString GeneralPane::version(std::string_view built) {
    return built.empty() ? menu::text(text::devVersion) : menu::text(built);
}

// An empty host means no usage server, and the caption says nothing is sent; otherwise the host is
// named in the caption.
QString GeneralPane::privacyCaption(std::string_view usageHost) {
    if (usageHost.empty())
        return QStringLiteral("This copy of Sorrelwick was built without a usage server, so it sends "
                              "nothing: no count, no version, no number.");
    return QStringLiteral("Once a day Sorrelwick tells") + QLatin1Char(' ') + menu::text(usageHost) +
           QLatin1Char(' ') +
           QStringLiteral("\u201Ca copy is running\u201D, with the version and a random number made on "
                          "this computer, so the maker knows how many people use it. Nothing about you, "
                          "your files or your gestures is sent.");
}

// Re-reads all outside state: the login item, input access and the trackpad. Then it redraws even
// when setOpenAtLogin already did, because the other values may have changed.
void GeneralPane::refresh() {
    setOpenAtLogin(ports_.isLoginItemEnabled());
    accessibility_ = ports_.permissionsService().accessibilityGranted();
    readTrackpad();
    redraw();
}

void GeneralPane::readTrackpad() {
    trackpadFound_ = ports_.isTrackpadFound();
    // The name is cleared when no trackpad is found, so an old name is never shown.
    trackpadName_ = trackpadFound_ ? ports_.foundTrackpadName() : std::string();
}

void GeneralPane::setOpenAtLogin(bool on) {
    // Every change of the state reaches the login item, also one made by reading it again.
    if (on == openAtLogin_) return;
    // Set before the ports call and the redraw, so the redraw shows the new state.
    openAtLogin_ = on;
    ports_.changeLoginItem(on);
    redraw();
}

// At most one confirmation box exists: a second call while one is open only sets the flag again.
// The box resets only on the Reset button; either answer or closing it clears confirmReset_,
// Cancel is the default so Return does not reset, and the box deletes itself when closed.
void GeneralPane::askReset() {
    confirmReset_ = true;
    if (resetDialog_) return;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("confirmReset"));
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(menu::text(text::resetTitle));
    box->setText(menu::text(text::resetQuestion));
    auto* confirm = box->addButton(menu::text(text::reset), QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("reset"));
    box->addButton(QMessageBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton* clicked) {
        confirmReset_ = false;
        if (clicked == confirm) prefs_.resetGestures();
    });
    connect(box, &QMessageBox::finished, this, [this] { confirmReset_ = false; });
    resetDialog_ = box;
    // Not modal to the program: the window stays responsive and a test can answer it.
    box->open();
}

// Rebuilds both status values at each call, so any redraw replaces their buttons; the
// keyboard-light section is shown only while a light is available.
void GeneralPane::redraw() {
    login_->setChecked(openAtLogin_);
    appearance_->setCurrent(static_cast<int>(prefs_.appearance().index()));
    keyboardLight_->setVisible(ports_.keyboardLight().isAvailable());
    keepLightOn_->setChecked(prefs_.keepKeyboardLightOn());
    // A switch disabled for a build without a usage server stays unchecked whatever the stored
    // preference says.
    share_->setChecked(share_->isEnabled() && prefs_.shareUsage());
    const QString name = QString::fromStdString(trackpadName_);
    fillSlot(*trackpadStatus_,
             status(menu::text(text::trackpad), trackpadFound_,
                    name.isEmpty() ? menu::text(text::found) : menu::text(text::foundBefore) + name,
                    menu::text(text::notFound), menu::text(text::lookAgain), [this] {
                        // Restarts the trackpad, reads it again and redraws, which replaces the
                        // very button that was clicked; fillSlot's deferred deletion allows this.
                        ports_.restartTrackpad();
                        readTrackpad();
                        redraw();
                    }));
    fillSlot(*accessibilityStatus_,
             status(menu::text(text::inputAccess), accessibility_, menu::text(text::granted),
                    menu::text(text::missing), menu::text(text::allow),
                    [this] { ports_.permissionsService().requestAccessibility(); }));
    // The status buttons are made afresh at each redraw, after everything else.
    sortTabOrder(*this);
}

void GeneralPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each time the pane is shown, outside state is read afresh, since it may have changed while
    // the pane was hidden.
    refresh();
}

} // namespace sorrelwick
