// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Installed applications for the app chooser's tests: desktop entries in a temporary tree of XDG
// data folders, read by the real adapter installed as the shared one, and an icon theme of its
// own that Qt looks in first.

#include "platform/linux/desktop/XdgApplications.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace sorrelwick::testing {

struct AppsRig {
    static constexpr const char* themeName = "sorrelwick-test-theme";

    AppsRig() {
        EXPECT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("icons/%1/32x32/apps").arg(QLatin1String(themeName)));
        write(QStringLiteral("icons/%1/index.theme").arg(QLatin1String(themeName)),
              "[Icon Theme]\nName=Test\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
        QIcon::setThemeSearchPaths(QStringList{dir.filePath(QStringLiteral("icons"))} + savedPaths);
        QIcon::setThemeName(QLatin1String(themeName));
    }
    ~AppsRig() {
        QIcon::setThemeName(savedTheme);
        QIcon::setThemeSearchPaths(savedPaths);
    }
    AppsRig(const AppsRig&) = delete;
    AppsRig& operator=(const AppsRig&) = delete;

    /// Writes `content` to `relative` in the tree; returns its path.
    QString write(const QString& relative, const QByteArray& content, bool executable = false) const {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(content);
        f.close();
        if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    }

    /// An icon of one colour in the theme under `name`; a file elsewhere when `name` is empty.
    QString icon(const QString& name, const QColor& color, const QString& file = {}) const {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(color);
        const QString path =
            file.isEmpty()
                ? dir.filePath(
                      QStringLiteral("icons/%1/32x32/apps/%2.png").arg(QLatin1String(themeName), name))
                : dir.filePath(file);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(image.save(path));
        return path;
    }

    /// A desktop entry in the user's applications folder; returns its path.
    QString app(const QString& id, const QString& name, const QString& iconKey = {},
                const QByteArray& more = {}) const {
        QByteArray text = "[Desktop Entry]\nType=Application\nExec=true\nName=" + name.toUtf8() + "\n";
        if (!iconKey.isEmpty()) text += "Icon=" + iconKey.toUtf8() + "\n";
        return write(QStringLiteral("share/applications/") + id + QStringLiteral(".desktop"), text + more);
    }

    QTemporaryDir dir;
    QString savedTheme = QIcon::themeName();
    QStringList savedPaths = QIcon::themeSearchPaths();
    XdgApplications apps{{{dir.filePath(QStringLiteral("share")).toStdString()}, {"XFCE"}, ""}};
    Shared<InstalledApplications>::Scope installed{apps};
};

} // namespace sorrelwick::testing
