// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Shared.h"

#include <optional>
#include <string>
#include <vector>

namespace sorrelwick {

/// An application as its desktop entry describes it.
struct InstalledApplication {
    /// The entry's file: what an action that opens the application stores.
    std::string path;
    /// The name the desktop's menus show, in the user's language.
    std::string name;
    /// A theme icon's name, or an icon file's absolute path; empty when the entry names none.
    std::string icon;

    bool operator==(const InstalledApplication&) const = default;
};

/// The applications installed for the user.
class InstalledApplications {
public:
    virtual ~InstalledApplications() = default;

    /// The applications the desktop's menus offer, in no particular order.
    virtual std::vector<InstalledApplication> list() = 0;
    /// The application whose entry is the file at `path`, wherever it lies and whether or not the
    /// menus offer it; none when the file is no desktop entry of an application.
    virtual std::optional<InstalledApplication> entry(const std::string& path) = 0;
};

/// Knows no applications.
template <>
InstalledApplications& Shared<InstalledApplications>::fallback();

} // namespace sorrelwick
