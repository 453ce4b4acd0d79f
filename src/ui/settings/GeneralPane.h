// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/RedrawOnChange.h"
#include "ui/settings/SettingsPorts.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QLabel;

namespace sorrelwick {

class Preferences;
class SwitchButton;
namespace form {
class Segmented;
}

/// The General tab: open at login, appearance, the keyboard light, the usage count, the status of
/// the touchpad and of input access, the welcome window, resetting the gestures, version and website.
class GeneralPane final : public QWidget {
public:
    /// The states start from `ports` and are read again each time the pane is shown.
    GeneralPane(Preferences& prefs, SettingsPorts ports, QWidget* parent = nullptr);
    ~GeneralPane() override;

    /// A status row's value: when `ok`, `okText` with a check mark, both green; otherwise
    /// `notOkText` beside a button titled `fix` that runs `action`. `title` names the row to
    /// assistive tools.
    static QWidget* status(const QString& title, bool ok, const QString& okText, const QString& notOkText,
                           const QString& fix, std::function<void()> action);
    /// The version the pane shows: `built`, or "dev" when there is none.
    static QString version(std::string_view built);
    /// The Privacy caption for a build whose usage count goes to `usageHost`; empty: a build
    /// without a usage server, which sends nothing.
    static QString privacyCaption(std::string_view usageHost);

    bool openAtLogin() const { return openAtLogin_; }
    bool accessibility() const { return accessibility_; }
    bool trackpadFound() const { return trackpadFound_; }
    bool confirmReset() const { return confirmReset_; }
    /// The reset confirmation while it shows.
    QMessageBox* resetDialog() const { return resetDialog_; }

    /// Reads the three states again, open at login first.
    void refresh();
    void redraw();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setOpenAtLogin(bool on);
    void readTrackpad();
    void askReset();

    Preferences& prefs_;
    SettingsPorts ports_;
    bool openAtLogin_ = false;
    bool accessibility_ = false;
    bool trackpadFound_ = false;
    std::string trackpadName_;
    bool confirmReset_ = false;

    SwitchButton* login_;
    form::Segmented* appearance_;
    QWidget* keyboardLight_;
    SwitchButton* keepLightOn_;
    SwitchButton* share_;
    QWidget* trackpadStatus_;
    QWidget* accessibilityStatus_;
    QPointer<QMessageBox> resetDialog_;
    RedrawOnChange redraw_;
};

} // namespace sorrelwick
