// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TovalinApp.h"

#include "actions/KeyboardBacklight.h"
#include "actions/MediaKeys.h"
#include "actions/SystemActions.h"
#include "app/AppViews.h"
#include "app/CommandLine.h"
#include "app/DisplayLossCrashGuard.h"
#include "app/QuitDeadline.h"
#include "app/QuitSignals.h"
#include "app/SingleCopy.h"
#include "app/launch/AppDelegate.h"
#include "app/services/LoginItem.h"
#include "app/services/UsagePing.h"
#include "app/wiring/LinuxActionPorts.h"
#include "app/wiring/SystemServices.h"
#include "app/wiring/UserSettingsFile.h"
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
#include "platform/linux/desktop/XdgApplications.h"
#include "platform/linux/desktop/XdgAutostartLoginItemService.h"
#include "platform/linux/input/InputDeviceWatch.h"
#include "platform/linux/input/LinuxEventTap.h"
#include "platform/linux/input/LinuxIdleTime.h"
#include "platform/linux/input/LinuxModifierFlags.h"
#include "platform/linux/input/LinuxPointerAssociation.h"
#include "platform/linux/x11/X11TrayColors.h"
#include "platform/linux/x11/XConnectionLoss.h"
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
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unistd.h>
#include <utility>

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
        QuitDeadline::setRelease(tap_.abandon());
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
    ~Runtime() { letGoOfTouchpad(); }

    /// Ungrabs the touchpad; its clone lifts every finger and is destroyed.
    void letGoOfTouchpad() { tap_.stop(); }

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
    XdgApplications applications_{XdgApplications::Session::current()};
    Shared<InstalledApplications>::Scope applicationsInstalled_{applications_};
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

    void makeAccessory() override { QApplication::setQuitOnLastWindowClosed(false); }
    void showTrayItem() override { tray_.install(); }
    void runGlowTest() override {
        SelfTest::glowTest([this] { endDiagnostic(0); });
    }
    void beginTestBreak(std::int64_t seconds) override { runtime_.eyeBreak().begin(seconds); }
    // The other copies were settled before the settings were read (the lock): from here on this
    // copy answers new starts.
    void closeOtherCopies() override { copies_.listen(); }
    void startOrchestrator() override {
        runtime_.controller().start();
        runtime_.connectSoundServer();
    }
    void startEyeBreaks() override { runtime_.eyeBreak().start(); }
    void startUsageCount() override { runtime_.usage().start(); }
    void keepKeyboardLightOn(bool on) override { KeyboardBacklight::shared().keepOn(on); }
    void writeSnapshots(const std::string& directory) override {
        snapshots_ = std::make_unique<Snapshots>(
            directory, Scheduler::main(), [this](int status) { endDiagnostic(status); },
            AppViews::settingsPorts());
    }
    void showSettings() override { windows_.showSettings(); }
    void showOnboarding() override { windows_.showOnboarding(); }
    void unfreezePointer() override { runtime_.controller().unfreeze(); }
    void stopTouchSource() override { MultitouchSource::shared().stop(); }
    void terminate() override { QCoreApplication::quit(); }

private:
    /// A diagnostic mode is over: the process ends with `status` and without the quit handling.
    void endDiagnostic(int status) {
        diagnosticExit = true;
        QCoreApplication::exit(status);
    }

    Runtime& runtime_;
    SingleCopy& copies_;
    MenuBarLabel& tray_;
    Windows& windows_;
    std::unique_ptr<Snapshots> snapshots_;
};

int runSelfTest() {
    // Read only: a running copy owns the file.
    UserSettingsFile settings(false);
    auto idle = LinuxIdleTime::forThisSession();
    EyeBreak::setIdleTime(idle.get());
    const bool passed = SelfTest::run();
    EyeBreak::setIdleTime(nullptr);
    return passed ? 0 : 1;
}

constexpr std::chrono::milliseconds settingsWarmUpDelay{1500};

bool hasGraphicalSession() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The toolkit ends the process with a fatal message when it cannot open the display: say what
// happened and end with status 1 instead of an abort and a core dump.
QtMessageHandler beforeStart = nullptr;

void passOn(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (beforeStart) {
        beforeStart(type, context, message);
        return;
    }
    const QString line = qFormatLogMessage(type, context, message) + QLatin1Char('\n');
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

void exitingWithoutQuit();

bool connectionBroke(QtMsgType type, const QString& message) {
    return type == QtWarningMsg && (message.startsWith(QLatin1String("The X11 connection broke")) ||
                                    message.startsWith(QLatin1String("The Wayland connection broke")));
}

void messagesWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The display went away while the toolkit connects: it would call exit() next, half made.
    if (connectionBroke(type, message)) {
        passOn(type, context, message);
        Log::error("the display server went away: quitting");
        std::fflush(stderr);
        ::_exit(1);
    }
    if (type == QtFatalMsg) {
        const QString display = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                    ? qEnvironmentVariable("DISPLAY")
                                    : qEnvironmentVariable("WAYLAND_DISPLAY");
        Log::error("cannot open the display \"" + display.toStdString() + "\" (" +
                   message.section(QLatin1Char('\n'), 0, 0).trimmed().toStdString() +
                   "); start it from a desktop session");
        std::fflush(stderr);
        ::_exit(1);
    }
    passOn(type, context, message);
}

/// What to do when the display goes away while the program starts or runs; set only then.
std::function<void()>* onDisplayLost = nullptr;
/// Set once the event loop has ended, its quit handling run and what it held let go.
bool endingAfterQuit = false;

bool onMainThread() {
    return ::gettid() == ::getpid();
}

// The toolkit itself calls exit() when its display connection breaks (the X server or the Wayland
// compositor went away). The quit handling runs then all the same, on the main thread, before
// anything is torn down.
void exitingWithoutQuit() {
    if (!onDisplayLost || !onMainThread()) return;
    (*std::exchange(onDisplayLost, nullptr))();
}

// Xlib noticed on the main thread, in the middle of a call: while the program starts or runs,
// ending right there.
void xConnectionLostOnMainThread(bool mustEnd) {
    exitingWithoutQuit();
    // The quit handling has run, or runs further up this very call: a connection that cannot hand
    // the loss back, or one lost while the program is torn down, ends the process now.
    if (mustEnd || endingAfterQuit) QuitDeadline::endNow(1);
}

// The toolkit says so just before it calls exit() itself (other threads still running then): the
// quit handling runs at that moment.
void messagesWhileRunning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    passOn(type, context, message);
    if (connectionBroke(type, message)) exitingWithoutQuit();
}

} // namespace

int TovalinApp::main(int argc, char** argv) {
    // A peer that closed its end (the X server, a client of the socket, a pipe) makes a write fail
    // with EPIPE instead of ending the process before its quit handling. Children get the default
    // back (Spawn, QProcess).
    ::signal(SIGPIPE, SIG_IGN);
    const LaunchOptions options = LaunchOptions::parse(argc, argv);
    // A mistyped option starts nothing, not even a reopen of the running copy.
    if (options.unrecognized) {
        const std::string text = CommandLine::refusal(*options.unrecognized);
        std::fwrite(text.data(), 1, text.size(), stderr);
        return CommandLine::usageError;
    }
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
    // Set but empty names no platform: the toolkit would give up on it.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        ::unsetenv("QT_QPA_PLATFORM");
    if (LaunchOptions::prefersXcb(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
                                  std::getenv("QT_QPA_PLATFORM")))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);

    QuitDeadline::start();
    // Until the program runs nothing is held that the quit handling would release: the lock goes
    // with the process, the socket is made by the launch sequence.
    std::function<void()> lostWhileStarting = [] {
        XConnectionLoss::markLost();
        Log::error("the display server went away: quitting");
        std::fflush(stderr);
        ::_exit(1);
    };
    onDisplayLost = &lostWhileStarting;
    static const bool exitHookRegistered = std::atexit(exitingWithoutQuit) == 0;
    (void)exitHookRegistered;
    struct Disarm {
        ~Disarm() {
            onDisplayLost = nullptr;
            qInstallMessageHandler(beforeStart);
        }
    } disarm;
    // Xlib's handler is process-wide and ends the process from whichever thread noticed. The
    // toolkit sets its own once its connection is open, so it is taken back after.
    XConnectionLoss::install({QuitDeadline::arm, xConnectionLostOnMainThread});
    beforeStart = qInstallMessageHandler(messagesWhileStarting);
    auto crashGuard = std::make_unique<DisplayLossCrashGuard>();
    QApplication app(argc, argv);
    crashGuard.reset();
    qInstallMessageHandler(messagesWhileRunning);
    XConnectionLoss::install({QuitDeadline::arm, xConnectionLostOnMainThread});
    if (auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>())
        XConnectionLoss::watch(x11->display());
    ProgramIcon::applyToApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    AppearancePalette::rememberSystemPalette();

    QString socketProblem;
    const QString socketPath = SingleCopy::defaultSocketPath(&socketProblem);
    if (socketPath.isEmpty() && !options.leavesOtherCopiesAlone()) {
        Log::error("cannot make sure only one copy runs: " + socketProblem.toStdString());
        return 1;
    }
    SingleCopy copies(SingleCopy::thisProgram(), socketPath);
    // Decided before the settings are read: only the running copy reads them to write them.
    bool runningCopy = false;
    if (!options.leavesOtherCopiesAlone()) {
        switch (copies.claim()) {
        case SingleCopy::Claim::reopened:
            return 0;
        case SingleCopy::Claim::notAnswering:
            return 1;
        case SingleCopy::Claim::holder:
            runningCopy = true;
            break;
        }
    }

    UserSettingsFile settings(runningCopy);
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
        // An edit of the file saved just now is not lost to the last write.
        if (!actions.diagnosticExit && settings.file().takeUpChanges())
            Preferences::shared().takeUpStoredValues();
        // Written first: what follows may wait on services that are going away too.
        settings.file().flush();
        if (!actions.diagnosticExit) delegate.applicationWillTerminate();
    };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&] {
        QuitDeadline::arm();
        willTerminate();
    });
    // The desktop session is ending: the process may not get to its own quit.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, willTerminate);

    // Changes are written a few times a second at most; what is pending is written at quit.
    settings.file().gatherWritesOn(&Scheduler::main());
    settings.file().onTakenUp = [] { Preferences::shared().takeUpStoredValues(); };
    // The user may edit the file while the program runs: take the edit up as if made here.
    QTimer takeUp;
    takeUp.setSingleShot(true);
    takeUp.setInterval(200); // an editor's save is often several steps
    QObject::connect(&takeUp, &QTimer::timeout, &app, [&] {
        if (settings.file().takeUpChanges()) Preferences::shared().takeUpStoredValues();
    });
    std::unique_ptr<QSocketNotifier> fileWatch;
    if (settings.file().changeDescriptor() >= 0) {
        fileWatch =
            std::make_unique<QSocketNotifier>(settings.file().changeDescriptor(), QSocketNotifier::Read);
        QObject::connect(fileWatch.get(), &QSocketNotifier::activated, &app, [&] {
            settings.file().drainChanges();
            takeUp.start();
        });
    }

    // The display went away: the quit handling runs once, then the process ends at once, since
    // nothing that talks to the display may run any more.
    std::function<void()> displayLost = [&] {
        XConnectionLoss::markLost();
        QuitDeadline::arm();
        Log::error("the display server went away: quitting");
        willTerminate();
        runtime.letGoOfTouchpad();
        copies.stopListening();
        std::fflush(stderr);
        ::_exit(1);
    };
    std::unique_ptr<QSocketNotifier> lossNotifier;
    if (XConnectionLoss::notifyDescriptor() >= 0) {
        lossNotifier =
            std::make_unique<QSocketNotifier>(XConnectionLoss::notifyDescriptor(), QSocketNotifier::Read);
        QObject::connect(lossNotifier.get(), &QSocketNotifier::activated, &app, [] { exitingWithoutQuit(); });
    }
    onDisplayLost = &displayLost;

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
    const int status = app.exec();
    // The quit handling has run. What it held goes now, before anything is torn down; from here a
    // lost display ends the process at once, as nothing that talks to it may run any more.
    onDisplayLost = nullptr;
    endingAfterQuit = true;
    runtime.letGoOfTouchpad();
    copies.stopListening();
    if (XConnectionLoss::lost()) {
        Log::error("the display server went away: quitting");
        std::fflush(stderr);
        ::_exit(1);
    }
    return status;
}

} // namespace sorrelwick
