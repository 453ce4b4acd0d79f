// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/diagnostics/Snapshots.h"

#include "core/Log.h"
#include "core/Scheduler.h"
#include "diagnostics/SnapshotTable.h"
#include "model/Preferences.h"
#include "overlays/HUDModel.h"
#include "ui/app/Windows.h"
#include "ui/menu/MenuView.h"
#include "ui/menu/OnboardingView.h"
#include "ui/overlays/HUDView.h"
#include "ui/settings/ActionEditor.h"
#include "ui/settings/SettingsView.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace sorrelwick {

namespace {

using Table = SnapshotTable;

/// The frameless window around one picture's view, painting the picture's background behind it.
class Hosting final : public QWidget {
public:
    // The host has no parent, and the view goes into a layout with no margins or spacing, so the
    // host's size is the view's size.
    Hosting(QWidget* view, QColor background)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), background_(background) {
        // Showing a host does not activate it, so building several hosts leaves the focus where it
        // was.
        setAttribute(Qt::WA_ShowWithoutActivating);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(view);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Source composition replaces the pixels, alpha included, instead of blending over them,
        // so a translucent background such as hudGray stays translucent in the picture.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), background_);
    }

private:
    QColor background_;
};

// hudGray is converted component by component, alpha included, from the table's Color; any other
// background takes the Window role of the view's own palette, so it matches what the view would
// paint.
QColor colorOf(Table::Background background, const QWidget& reference) {
    if (background == Table::Background::hudGray) {
        const Color c = Table::hudGray;
        return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                                static_cast<float>(c.blue), static_cast<float>(c.alpha));
    }
    return reference.palette().color(QPalette::Window);
}

/// Leading-aligned editors, one per action, each on a binding that reads its action and drops edits.
QWidget* editorColumn() {
    auto* frame = new QWidget;
    // The frame has a fixed width from the table, and the stretches on both sides centre the
    // column inside it, while each editor stays left-aligned within the column.
    frame->setFixedWidth(static_cast<int>(Table::editorWidth));
    auto* centring = new QHBoxLayout(frame);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    const int inset = static_cast<int>(Table::editorInset);
    stack->setContentsMargins(inset, inset, inset, inset);
    stack->setSpacing(static_cast<int>(Table::editorSpacing));
    // The action is captured by value, so each getter keeps its own copy after the loop moves on.
    for (const GestureAction& action : Table::editorActions())
        stack->addWidget(
            new ActionEditor(Binding<GestureAction>([action] { return action; }, [](GestureAction) {})), 0,
            Qt::AlignLeft);
    centring->addStretch(1);
    centring->addWidget(column);
    centring->addStretch(1);
    return frame;
}

/// Makes `folder` when it is missing; empty when pictures can be written into it, else why not.
std::string prepareFolder(const std::string& folder) {
    // An empty name is refused before the filesystem is touched.
    if (folder.empty()) return "no folder was named";
    std::error_code ec;
    // create_directories also makes any missing parents and is not an error when the folder
    // already exists; the error_code overload reports a failure instead of throwing.
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec.message();
    if (!std::filesystem::is_directory(folder, ec)) return "it is not a folder";
    // Only writing tells: a read-only mount or an access rule stops even root.
    QTemporaryFile trial(QFile::decodeName(folder.c_str()) + QStringLiteral("/.snapshot-XXXXXX"));
    // The trial file gets a random suffix and is removed when `trial` goes out of scope, since
    // QTemporaryFile removes its file by default, so a passing test leaves nothing behind.
    if (!trial.open()) return trial.errorString().toStdString();
    return {};
}

} // namespace

// If the folder cannot take the pictures, the constructor returns before anything is shown or
// built, so built_ stays empty and the destructor deletes nothing.
Snapshots::Snapshots(std::string directory, Scheduler& scheduler, std::function<void(int status)> endProcess,
                     SettingsPorts settings)
    : directory_(std::move(directory)), scheduler_(scheduler), endProcess_(std::move(endProcess)),
      settings_(std::move(settings)) {
    // Nothing is rendered for a folder that cannot take the pictures.
    if (const std::string problem = prepareFolder(directory_); !problem.empty()) {
        Log::error("cannot write the snapshots into " + directory_ + ": " + problem);
        // The exit goes through the scheduler instead of being called here, so endProcess_ never
        // runs while the object is still being constructed; an empty endProcess_ is skipped.
        scheduler_.async([this] {
            if (endProcess_) endProcess_(1);
        });
        return;
    }
    Windows::shared().showSettings();
    Windows::shared().showOnboarding();
    // The pictures show the windows' views whole, whatever screen they are rendered on.
    for (const auto& [name, window] : Windows::shared().windowsForSnapshot()) {
        // Windows that are gone, or that have no layout or an empty one, are skipped; only the
        // first item of a window's layout is treated as its view.
        if (!window || !window->layout() || window->layout()->count() == 0) continue;
        if (QWidget* view = window->layout()->itemAt(0)->widget())
            view->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // adjustSize runs after the maximum has been lifted, so the window grows to the view's
        // full size hint instead of staying under the earlier cap.
        window->adjustSize();
    }
    if (QWidget* welcome = Windows::shared().onboarding())
        if (auto* view = welcome->findChild<OnboardingView*>()) view->fitHeight(1 << 20);
    build();
    // Rendering waits renderDelay after build so the shown windows can be laid out and painted
    // first; `this` is captured as a raw pointer, so the object must outlive that delay.
    scheduler_.after(Table::renderDelay, [this] { renderAll(); });
}

// Only the hosts made by build are deleted; data() is null for a host already destroyed, and
// deleting null does nothing. models_ is destroyed after this body, so each HUDView goes before
// the model it refers to.
Snapshots::~Snapshots() {
    for (Built& b : built_)
        delete b.host.data();
}

void Snapshots::build() {
    for (std::string_view name : Table::buildOrder()) {
        // Every name in buildOrder must be found by Table::find, because its result is
        // dereferenced without a check.
        const Table::Picture& picture = *Table::find(name);
        QWidget* view = nullptr;
        switch (picture.content) {
        case Table::Content::settings:
            view = new SettingsView(settings_, Preferences::shared(), picture.tab, picture.selection);
            break;
        case Table::Content::editorCustom:
            view = editorColumn();
            break;
        case Table::Content::menuGestures:
            view = new MenuView(MenuView::Services{}, MenuPage::gestures);
            break;
        case Table::Content::menu:
            view = new MenuView;
            break;
        case Table::Content::hud: {
            // Each model is kept in models_ so it lives as long as the view that refers to it;
            // because the vector holds unique_ptrs, growing it never moves a model a view already
            // points to.
            auto& model = *models_.emplace_back(std::make_unique<HUDModel>());
            model.setKind(*picture.hud);
            auto* hud = new HUDView(model);
            hud->refresh();
            view = hud;
            break;
        }
        case Table::Content::window:
            // Window pictures are the app's own windows and are looked up at render time, so no
            // host is built for them.
            continue;
        }
        // The background colour is read from the view's palette before the view is placed in the
        // host.
        auto* host = new Hosting(view, colorOf(picture.background, *view));
        host->setWindowTitle(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        // A picture with a size in the table gets exactly that size; otherwise the host takes its
        // size hint, which is the view's.
        if (picture.size)
            host->setFixedSize(static_cast<int>(picture.size->width), static_cast<int>(picture.size->height));
        else
            host->resize(host->sizeHint());
        host->move(0, 0);
        built_.push_back({std::string(name), host});
        // Only the host named "menu" is shown here; the other hosts are shown afterwards only if
        // windowOrder names them.
        if (name == "menu") host->show();
    }
    for (std::string_view name : Table::windowOrder())
        if (QWidget* h = host(std::string(name))) h->show();
}

QWidget* Snapshots::host(const std::string& name) const {
    // A linear search by name where the first match wins; a name that was never built, or whose
    // host is already destroyed, gives null.
    for (const Built& b : built_)
        if (b.name == name) return b.host.data();
    return nullptr;
}

QImage Snapshots::render(QWidget& view, bool withFrame) {
    // frameGeometry includes any frame the window system draws; when its size equals the view's,
    // there is no frame to take from the screen.
    const QRect frame = view.frameGeometry();
    // Only an X11 window manager draws a real frame; the offscreen platform's margins are made up.
    const bool framed =
        withFrame && QGuiApplication::platformName() == QLatin1String("xcb") && frame.size() != view.size();
    const QSize points = framed ? frame.size() : view.size();
    const Size size{static_cast<double>(points.width()), static_cast<double>(points.height())};

    QImage image;
    double scale = 1;
    // When Table::scale accepts SNAPSHOT_SCALE, that scale is tried first; if its pixel size is
    // zero or negative, or the image cannot be allocated, image stays null and the view's device
    // pixel ratio replaces the scale below.
    if (auto asked = Table::scale(std::getenv("SNAPSHOT_SCALE"))) {
        const auto [w, h] = Table::pixelSize(size, *asked);
        if (w > 0 && h > 0) image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        scale = *asked;
    }
    if (image.isNull()) {
        scale = view.devicePixelRatioF();
        const auto [w, h] = Table::pixelSize(size, scale);
        // When no usable size is found either way, the null image tells renderAll that this
        // picture failed.
        if (w <= 0 || h <= 0) return {};
        image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return {};
    }

    // With the device pixel ratio set, render draws in points, so the view fills the whole bitmap
    // at the chosen scale.
    image.setDevicePixelRatio(scale);
    // The image is cleared to transparent so any pixel the view leaves uncovered has alpha 0, not
    // whatever the new image's memory held.
    image.fill(Qt::transparent);
    if (!framed) {
        view.render(&image);
        return image;
    }
    // The window manager draws the frame, so only the screen holds it: the window comes to the
    // front, the frame is taken from the screen and the content drawn over it from the window.
    QScreen* screen = view.screen();
    if (!screen) return {};
    view.raise();
    view.activateWindow();
    // The loop makes at most 20 passes of up to 50 ms each, waiting for the window to get focus;
    // the extra pass afterwards gives the window manager time to finish drawing.
    for (int turn = 0; turn < 20 && QGuiApplication::focusWindow() != view.windowHandle(); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Window 0 is the whole screen, so the frame's global position is made relative to the
    // screen's top-left; for example, a frame at (1930, 40) on a screen starting at (1920, 0) is
    // grabbed from (10, 40).
    const QImage shot = screen
                            ->grabWindow(0, frame.x() - screen->geometry().x(),
                                         frame.y() - screen->geometry().y(), frame.width(), frame.height())
                            .toImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The grab is drawn into the frame's size in points, and the image's pixel ratio scales it to
    // fill the bitmap; the smooth transform softens this when the screen's ratio differs from the
    // chosen scale.
    painter.drawImage(QRectF(0, 0, frame.width(), frame.height()), shot);
    painter.end();
    // The window's own content is drawn over the grab at its offset inside the frame, so the
    // screen's pixels are kept only for the frame.
    view.render(&image, view.geometry().topLeft() - frame.topLeft());
    return image;
}

void Snapshots::renderAll() {
    // The window list is read once for all pictures; when two windows share a name, the last one
    // wins, because the loop does not break.
    const auto windows = Windows::shared().windowsForSnapshot();
    int failed = 0;
    for (const Table::Picture& picture : Table::pictures()) {
        QWidget* view = nullptr;
        if (picture.content == Table::Content::window) {
            for (const auto& [name, window] : windows)
                if (name == picture.name) view = window;
        } else {
            view = host(std::string(picture.name));
        }
        // A picture with no view, such as a window that is not open, is skipped without counting
        // as a failure.
        if (!view) continue;
        const std::filesystem::path file =
            std::filesystem::path(directory_) / (std::string(picture.name) + ".png");
        // Only window pictures ask for the frame, because the hosts are frameless.
        const QImage image = render(*view, picture.content == Table::Content::window);
        if (image.isNull()) {
            Log::error("cannot write the snapshot " + file.string() + ": the picture could not be made");
            ++failed;
            continue;
        }
        if (!write(image, file)) ++failed;
    }
    if (failed == 0) std::cout << "Snapshots written to " << directory_ << '\n' << std::flush;
    // endProcess_ gets 0 only when nothing failed and 1 otherwise; an empty endProcess_ is
    // skipped.
    if (endProcess_) endProcess_(failed == 0 ? 0 : 1);
}

bool Snapshots::write(const QImage& image, const std::filesystem::path& file) const {
    // The image is encoded to PNG in memory first, so an encoding failure is reported before any
    // file is created.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        Log::error("cannot write the snapshot " + file.string() + ": the picture could not be encoded");
        return false;
    }
    // Written whole or not at all: a full disk leaves no half picture behind.
    QSaveFile out(QFile::decodeName(file.c_str()));
    // A short write counts as a failure; leaving without commit throws away QSaveFile's temporary
    // file and keeps any old picture.
    if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size() || !out.commit()) {
        Log::error("cannot write the snapshot " + file.string() + ": " + out.errorString().toStdString());
        return false;
    }
    return true;
}

} // namespace sorrelwick
