// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/settings/SettingsPorts.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;

namespace sorrelwick {

class HUDModel;
class Scheduler;

/// `--snapshot <dir>`: opens the settings and welcome windows, builds the views of the other
/// pictures each in a frameless window of its own, and a second later writes every picture as
/// "<name>.png" into the directory (made when missing). Says "Snapshots written to <dir>" and ends
/// with status 0 only when every picture was written; a folder that cannot be made or written to,
/// or a picture that cannot be saved, is said with its path and ends with status 1. Main thread only.
class Snapshots {
public:
    /// Builds everything now and schedules the rendering; `endProcess` runs with the exit status
    /// after the last line. The settings pictures read login and trackpad state through `settings`,
    /// as the window does.
    Snapshots(std::string directory, Scheduler& scheduler, std::function<void(int status)> endProcess,
              SettingsPorts settings = {});
    ~Snapshots();
    Snapshots(const Snapshots&) = delete;
    Snapshots& operator=(const Snapshots&) = delete;

    /// The picture of `view` at the pixel scale SNAPSHOT_SCALE asks for, else at the screen's; a
    /// null image when no bitmap can be made. For a window whose frame the window system draws,
    /// the frame is in the picture.
    static QImage render(QWidget& view, bool withFrame);

private:
    struct Built {
        std::string name;
        QPointer<QWidget> host;
    };

    void build();
    void renderAll();
    /// Writes one picture; false (and says why) when it could not be.
    bool write(const QImage& image, const std::filesystem::path& file) const;
    QWidget* host(const std::string& name) const;

    std::string directory_;
    Scheduler& scheduler_;
    std::function<void(int status)> endProcess_;
    SettingsPorts settings_;
    std::vector<std::unique_ptr<HUDModel>> models_;
    std::vector<Built> built_;
};

} // namespace sorrelwick
