#include "app/TovalinApp.h"

#include "actions/KeyboardBacklight.h"
#include "actions/MediaKeys.h"
#include "actions/SystemActions.h"
#include "app/AppDelegate.h"
#include "app/AppViews.h"
#include "app/CommandLine.h"
#include "app/LinuxActionPorts.h"
#include "app/LoginItem.h"
#include "app/QuitSignals.h"
#include "app/SingleCopy.h"
#include "app/SystemServices.h"
#include "app/UsagePing.h"
#include "app/UserSettingsFile.h"
#include "core/Log.h"
#include "diagnostics/SelfTest.h"
#include "engine/Haptics.h"
#include "engine/InputGuard.h"
#include "engine/MultitouchSource.h"
#include "engine/VrekController.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "overlays/EdgeGlow.h"
#include "overlays/EyeBreak.h"
#include "overlays/HUDController.h"
#include "platform/linux/bus/LogindSleepWake.h"
#include "platform/linux/desktop/X11TrayColors.h"
#include "platform/linux/desktop/XdgAutostartLoginItemService.h"
#include "platform/linux/input/InputDeviceWatch.h"
#include "platform/linux/input/LinuxEventTap.h"
#include "platform/linux/input/LinuxIdleTime.h"
#include "platform/linux/input/LinuxModifierFlags.h"
#include "platform/linux/input/LinuxPointerAssociation.h"
#include "platform/qt/QtHttpClient.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/QtScreens.h"
#include "ui/app/AppearancePalette.h"
#include "ui/app/MenuBarLabel.h"
#include "ui/app/ProgramIcon.h"
#include "ui/app/WarmUp.h"
#include "ui/app/Windows.h"
#include "ui/diagnostics/Snapshots.h"
#include "ui/overlays/BreakWindow.h"
#include "ui/overlays/GlowWindow.h"
#include "ui/overlays/HUDPanel.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace sorrelwick {

namespace {

/// What the settings change beyond themselves, carried out on the running application.
class AppEffects final : public PreferencesEffects {
public:
    void applyAppearance(AppearanceMode mode) override { AppearancePalette::apply(mode); }
    void keepKeyboardLightOn(bool on) override { KeyboardBacklight::shared().keepOn(on); }
    void restartEyeBreaks() override { EyeBreak::shared().restart(); }
    void sendUsageIfDue() override { UsagePing::shared().sendIfDue(); }
};

/// The running program's services over the real adapters, installed as the shared instances
/// for as long as it lives. Made after the application object, on the main thread.
class Runtime {
public:
    Runtime()
        : idle_(LinuxIdleTime::forThisSession()),
          controller_(VrekController::Ports{
              MultitouchSource::shared(), Haptics::shared(), inputGuard_, SystemVolume::shared(),
              Microphone::shared(), DisplayBrightness::shared(), KeyboardBacklight::shared(),
              Permissions::shared(), actions_, mediaKeys_, Preferences::shared(), hud_, glow_, eyeBreak_,
              scheduler_, modifiers_, power_, pointer_}) {
        hudPanel_.attach(hud_.model());
        breakWindows_.attach(eyeBreak_);
        tap_.setFrameVerdict([this] { return controller_.frameVerdict(); });
        MultitouchSource::shared().setTypingFromOwner(modifiers_.hearsRawKeys());
        if (devices_.fd() >= 0) {
            devicesReadable_ = std::make_unique<QSocketNotifier>(devices_.fd(), QSocketNotifier::Read);
            QObject::connect(devicesReadable_.get(), &QSocketNotifier::activated, devicesReadable_.get(),
                             [this] { inputDevicesChanged(); });
            // Device nodes' permissions are all that can change while the program runs (a new
            // group needs a new login), and the watch sees them change.
            controller_.setPermissionChangesReported(true);
        }
    }
    // The pad is let go, its clone lifting every finger, before the controller it asks goes.
    ~Runtime() { tap_.stop(); }

    VrekController& controller() { return controller_; }
    EyeBreak& eyeBreak() { return eyeBreak_; }
    void connectSoundServer() { services_.connectSoundServer(); }
    UsagePing& usage() { return usage_; }

private:
    void inputDevicesChanged() {
        if (!devices_.drain().any) return;
        Permissions::shared().forget();
        controller_.inputDevicesChanged();
    }

    QtScheduler scheduler_;
    Shared<Scheduler>::Scope schedulerInstalled_{scheduler_};
    AppEffects effects_;
    Shared<PreferencesEffects>::Scope effectsInstalled_{effects_};
    SystemServices services_;
    std::unique_ptr<LinuxIdleTime> idle_;
    Shared<IdleTime>::Scope idleInstalled_{*idle_};
    QtScreens screens_;

    HUDPanel hudPanel_;
    HUDController hud_{hudPanel_, screens_, scheduler_};
    GlowWindow glowWindow_;
    EdgeGlow glow_{glowWindow_, screens_, scheduler_};
    Shared<EdgeGlow>::Scope glowInstalled_{glow_};
    BreakWindows breakWindows_;
    EyeBreak eyeBreak_{EyeBreak::Ports{Preferences::shared(), *idle_, scheduler_, screens_, breakWindows_}};
    Shared<EyeBreak>::Scope eyeBreakInstalled_{eyeBreak_};

    LinuxActionPorts actionPorts_{scheduler_};
    SystemActions actions_{actionPorts_.ports()};
    Shared<SystemActions>::Scope actionsInstalled_{actions_};
    MediaKeys mediaKeys_{actionPorts_.events()};
    Shared<MediaKeys>::Scope mediaKeysInstalled_{mediaKeys_};
    LinuxEventTap tap_{MultitouchSource::shared().frameworkHandle()};
    InputGuard inputGuard_{tap_};
    // The X server's raw key events also tell the touchpad module of typing it cannot read itself.
    LinuxModifierFlags modifiers_{{}, [](double time) { MultitouchSource::shared().typingKeyDown(time); }};
    LogindSleepWake power_{scheduler_};
    LinuxPointerAssociation pointer_{MultitouchSource::shared().frameworkHandle()};

    VrekController controller_;
    Shared<VrekController>::Scope controllerInstalled_{controller_};
    InputDeviceWatch devices_;
    std::unique_ptr<QSocketNotifier> devicesReadable_;

    XdgAutostartLoginItemService autostart_{XdgAutostartLoginItemService::forThisProgram()};
    LoginItem loginItem_{autostart_};
    Shared<LoginItem>::Scope loginItemInstalled_{loginItem_};
    QtHttpClient http_{scheduler_};
    UsagePing usage_{Preferences::shared(),        DefaultsStore::standard(), http_, scheduler_,
                     UsagePing::builtInEndpoint(), UsagePing::builtVersion()};
    Shared<UsagePing>::Scope usageInstalled_{usage_};
};

/// The launch sequence's steps on the running application.
class AppActions final : public LaunchActions {
public:
    AppActions(Runtime& runtime, SingleCopy& copies, MenuBarLabel& tray, Windows& windows)
        : runtime_(runtime), copies_(copies), tray_(tray), windows_(windows) {}

    /// Set when a diagnostic mode ends the program, which skips the quit handling.
    bool diagnosticExit = false;

    void makeAccessory() override {
        QApplication::setQuitOnLastWindowClosed(false);
        tray_.install();
    }
    void runGlowTest() override {
        SelfTest::glowTest([this] { endDiagnostic(); });
    }
    void beginTestBreak(std::int64_t seconds) override { runtime_.eyeBreak().begin(seconds); }
    void closeOtherCopies() override { copies_.closeOtherCopies(); }
    void startOrchestrator() override {
        runtime_.controller().start();
        runtime_.connectSoundServer();
    }
    void startEyeBreaks() override { runtime_.eyeBreak().start(); }
    void startUsageCount() override { runtime_.usage().start(); }
    void keepKeyboardLightOn(bool on) override { KeyboardBacklight::shared().keepOn(on); }
    void writeSnapshots(const std::string& directory) override {
        snapshots_ = std::make_unique<Snapshots>(
            directory, Scheduler::main(), [this] { endDiagnostic(); }, AppViews::settingsPorts());
    }
    void showSettings() override { windows_.showSettings(); }
    void showOnboarding() override { windows_.showOnboarding(); }
    void unfreezePointer() override { runtime_.controller().unfreeze(); }
    void stopTouchSource() override { MultitouchSource::shared().stop(); }
    void terminate() override { QCoreApplication::quit(); }

private:
    /// A diagnostic mode is over: the process ends with status 0 and without the quit handling.
    void endDiagnostic() {
        diagnosticExit = true;
        QCoreApplication::exit(0);
    }

    Runtime& runtime_;
    SingleCopy& copies_;
    MenuBarLabel& tray_;
    Windows& windows_;
    std::unique_ptr<Snapshots> snapshots_;
};

int runSelfTest() {
    UserSettingsFile settings;
    auto idle = LinuxIdleTime::forThisSession();
    EyeBreak::setIdleTime(idle.get());
    const bool passed = SelfTest::run();
    EyeBreak::setIdleTime(nullptr);
    return passed ? 0 : 1;
}

constexpr std::chrono::milliseconds settingsWarmUpDelay{1500};

bool hasGraphicalSession() {
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int TovalinApp::main(int argc, char** argv) {
    const LaunchOptions options = LaunchOptions::parse(argc, argv);
    // Matched before anything else exists; the self-test wins over the probe.
    if (options.selfTest) return runSelfTest();
    if (options.probe) {
        SystemServices services;
        SelfTest::probe();
        return 0;
    }
    // Answered before anything starts or a running copy is asked to reopen.
    if (options.help || options.version) {
        const std::string text =
            options.help ? std::string(CommandLine::usage) : CommandLine::version(UsagePing::builtVersion());
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (!hasGraphicalSession()) {
        Log::error(
            "no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set): start it from a desktop");
        return 1;
    }
    if (LaunchOptions::prefersXcb(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
                                  std::getenv("QT_QPA_PLATFORM")))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);

    QApplication app(argc, argv);
    ProgramIcon::applyToApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    AppearancePalette::rememberSystemPalette();

    SingleCopy copies(SingleCopy::thisProgram(), SingleCopy::defaultSocketPath());
    if (!options.leavesOtherCopiesAlone()) {
        // The same program again is the user opening it again: the running copy answers that.
        if (auto peer = copies.ask();
            peer && peer->identity == SingleCopy::thisProgram() && copies.sendReopen())
            return 0;
    }

    UserSettingsFile settings;
    Runtime runtime;
    Windows windows(
        AppViews::settings, AppViews::welcome, [] { Preferences::shared().setHasOnboarded(true); },
        Scheduler::main());
    Shared<Windows>::Scope windowsInstalled(windows);
    // An XEmbed tray is an X11 window: its colour hint and its pixels tell the icon's colour.
    std::unique_ptr<X11TrayColors> trayColors;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) trayColors = X11TrayColors::open();
    MenuBarLabel tray(AppViews::menu);
    tray.setTrayColors(trayColors.get());
    AppActions actions(runtime, copies, tray, windows);
    AppDelegate delegate(options, actions, Preferences::shared(), Scheduler::main());

    copies.onReopen = [&] {
        Log::info("opened again: showing the settings window");
        delegate.applicationShouldHandleReopen();
        if (!tray.inTray()) tray.showMenuWindow();
    };
    copies.onQuitRequest = [] {
        Log::info("another build of the program is starting: this copy quits");
        QCoreApplication::quit();
    };
    QuitSignals quitSignals([] { QCoreApplication::quit(); });
    auto willTerminate = [&] {
        if (!actions.diagnosticExit) delegate.applicationWillTerminate();
    };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, willTerminate);
    // The desktop session is ending: the process may not get to its own quit.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, willTerminate);

    QTimer::singleShot(0, &app, [&] {
        delegate.applicationDidFinishLaunching();
        // Without a tray the menu window is how the user reaches the program.
        if (!options.leavesOtherCopiesAlone() && !tray.inTray() && !actions.diagnosticExit)
            tray.showMenuWindow();
        // Once the icon is up and start-up is over, the first settings window's fonts, style and
        // icons are loaded while nobody waits, so opening it later is as quick as the next time.
        if (!options.leavesOtherCopiesAlone() && !actions.diagnosticExit)
            QTimer::singleShot(settingsWarmUpDelay, &app, [] { warmUp(AppViews::settings()); });
    });
    return app.exec();
}

} // namespace sorrelwick
