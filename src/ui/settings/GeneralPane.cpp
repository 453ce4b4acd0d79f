#include "ui/settings/GeneralPane.h"

#include "actions/KeyboardBacklight.h"
#include "actions/Permissions.h"
#include "model/Preferences.h"
#include "ui/menu/MenuStyle.h"
#include "ui/menu/SwitchButton.h"
#include "ui/overlays/SymbolLabel.h"
#include "ui/settings/MakerSite.h"
#include "ui/settings/SettingsForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorrelwick {

namespace {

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

void fillSlot(QWidget& slot, QWidget* value) {
    QLayout* layout = slot.layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // The old value may be the button whose click is redrawing the pane.
        if (QWidget* old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    value->setParent(&slot);
    layout->addWidget(value);
}

QString withoutScheme(std::string_view address) {
    QString text = menu::text(address);
    const qsizetype scheme = text.indexOf(QStringLiteral("://"));
    if (scheme >= 0) text.remove(0, scheme + 3);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace

GeneralPane::GeneralPane(Preferences& prefs, SettingsPorts ports, QWidget* parent)
    : QWidget(parent), prefs_(prefs), ports_(std::move(ports)), openAtLogin_(ports_.isLoginItemEnabled()),
      accessibility_(ports_.permissionsService().accessibilityGranted()),
      trackpadFound_(ports_.isTrackpadFound()), redraw_(this, prefs.willChange, [this] { redraw(); }) {
    form::Page page = form::page(this);

    // 1. Open at login and appearance.
    auto* basics = new form::Section;
    login_ = toggle("openAtLogin");
    connect(login_, &QAbstractButton::clicked, this, [this](bool on) { setOpenAtLogin(on); });
    basics->addRow(form::row(QStringLiteral("Open at login"), login_));
    QStringList looks;
    for (AppearanceMode mode : AppearanceMode::allCases())
        looks << menu::text(mode.label());
    appearance_ = new form::Segmented(looks);
    appearance_->setObjectName(QStringLiteral("appearance"));
    appearance_->setFixedWidth(220);
    appearance_->chosen = [this](int i) {
        prefs_.setAppearance(AppearanceMode::allCases()[static_cast<std::size_t>(i)]);
    };
    basics->addRow(form::row(QStringLiteral("Appearance"), appearance_));
    page.column->addWidget(basics);

    // 2. Keyboard light, only where there is one.
    auto* light = new form::Section(QStringLiteral("Keyboard light"));
    keyboardLight_ = light;
    keyboardLight_->setObjectName(QStringLiteral("keyboardLight"));
    keepLightOn_ = toggle("keepKeyboardLightOn");
    connect(keepLightOn_, &QAbstractButton::clicked, this,
            [this](bool on) { prefs_.setKeepKeyboardLightOn(on); });
    light->addRow(form::row(
        QStringLiteral("Keep the keyboard light on"), keepLightOn_,
        QStringLiteral(
            "macOS turns it off after you stop typing for a while. This keeps it on while Sorrelwick "
            "runs. In bright light, macOS may still dim it unless you turn off \u201CAdjust keyboard "
            "brightness in low light\u201D in System Settings \u203A Keyboard.")));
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
    auto* statusSection = new form::Section(QStringLiteral("Status"));
    trackpadStatus_ = statusSlot("trackpadStatus");
    statusSection->addRow(form::row(QStringLiteral("Trackpad"), trackpadStatus_));
    accessibilityStatus_ = statusSlot("accessibilityStatus");
    statusSection->addRow(form::row(QStringLiteral("Accessibility"), accessibilityStatus_));
    page.column->addWidget(statusSection);

    // 5. The welcome window and the reset.
    auto* actions = new form::Section;
    auto* actionsContent = new QWidget;
    auto* actionsRow = new QHBoxLayout(actionsContent);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    auto* welcome = form::button(QStringLiteral("Show Welcome Again"), "showWelcome", actionsContent);
    connect(welcome, &QPushButton::clicked, this, [this] { ports_.showOnboarding(); });
    actionsRow->addWidget(welcome);
    actionsRow->addStretch(1);
    auto* reset = form::button(QStringLiteral("Reset All Gestures\u2026"), "resetGestures", actionsContent);
    connect(reset, &QPushButton::clicked, this, [this] { askReset(); });
    actionsRow->addWidget(reset);
    actions->addRow(form::freeRow(actionsContent));
    page.column->addWidget(actions);

    // 6. Version and website.
    auto* about = new form::Section;
    auto* versionText = menu::label(version(SORRELWICK_BUILT_VERSION), menu::body());
    versionText->setObjectName(QStringLiteral("version"));
    menu::makeSecondary(*versionText);
    about->addRow(form::row(QStringLiteral("Version"), versionText));
    const std::string address = SORRELWICK_WEBSITE;
    auto* link = menu::label({}, menu::body());
    link->setObjectName(QStringLiteral("website"));
    link->setTextFormat(Qt::RichText);
    // Rich text takes the link colour when the text is set: set again whenever the palette changes.
    menu::followPalette(*link, [address](QWidget& w, const QPalette& p) {
        static_cast<QLabel&>(w).setText(QStringLiteral("<a href=\"%1\" style=\"color: %3\">%2</a>")
                                            .arg(menu::text(address).toHtmlEscaped(),
                                                 withoutScheme(address).toHtmlEscaped(),
                                                 p.color(QPalette::Link).name()));
    });
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link, &QLabel::linkActivated, this, [this, address] { ports_.open(address); });
    about->addRow(form::row(QStringLiteral("Website"), link));
    page.column->addWidget(about);
    page.column->addStretch(1);

    redraw();
}

GeneralPane::~GeneralPane() {
    delete resetDialog_.data();
}

QWidget* GeneralPane::status(const QString& title, bool ok, const QString& okText, const QString& fix,
                             std::function<void()> action) {
    if (!ok) {
        auto* b = form::button(fix, "fix");
        b->setAccessibleName(title);
        QObject::connect(b, &QPushButton::clicked, b, [action = std::move(action)] { action(); });
        return b;
    }
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("ok"));
    w->setAccessibleName(title);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto* mark = new SymbolLabel(13, QFont::Normal, w);
    mark->setSymbol("checkmark.circle.fill");
    menu::setTextColor(*mark, form::green());
    row->addWidget(mark);
    auto* text = menu::label(okText, menu::body(), w);
    text->setObjectName(QStringLiteral("text"));
    menu::setTextColor(*text, form::green());
    row->addWidget(text);
    return w;
}

QString GeneralPane::version(std::string_view built) {
    return built.empty() ? QStringLiteral("dev") : menu::text(built);
}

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

void GeneralPane::refresh() {
    setOpenAtLogin(ports_.isLoginItemEnabled());
    accessibility_ = ports_.permissionsService().accessibilityGranted();
    trackpadFound_ = ports_.isTrackpadFound();
    redraw();
}

void GeneralPane::setOpenAtLogin(bool on) {
    // Every change of the state reaches the login item, also one made by reading it again.
    if (on == openAtLogin_) return;
    openAtLogin_ = on;
    ports_.changeLoginItem(on);
    redraw();
}

void GeneralPane::askReset() {
    confirmReset_ = true;
    if (resetDialog_) return;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("confirmReset"));
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Reset all gestures to how Sorrelwick started?"));
    box->setText(box->windowTitle());
    auto* confirm = box->addButton(QStringLiteral("Reset"), QMessageBox::DestructiveRole);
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

void GeneralPane::redraw() {
    login_->setChecked(openAtLogin_);
    appearance_->setCurrent(static_cast<int>(prefs_.appearance().index()));
    keyboardLight_->setVisible(ports_.keyboardLight().isAvailable());
    keepLightOn_->setChecked(prefs_.keepKeyboardLightOn());
    share_->setChecked(share_->isEnabled() && prefs_.shareUsage());
    fillSlot(*trackpadStatus_, status(QStringLiteral("Trackpad"), trackpadFound_, QStringLiteral("Connected"),
                                      QStringLiteral("Look again"), [this] {
                                          ports_.restartTrackpad();
                                          trackpadFound_ = ports_.isTrackpadFound();
                                          redraw();
                                      }));
    fillSlot(*accessibilityStatus_, status(QStringLiteral("Accessibility"), accessibility_,
                                           QStringLiteral("Allowed"), QStringLiteral("Allow\u2026"),
                                           [this] { ports_.permissionsService().requestAccessibility(); }));
}

void GeneralPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

} // namespace sorrelwick
