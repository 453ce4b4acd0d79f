// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace sorrelwick {

/// The program: the command-line checks, then the tray application with its launch sequence,
/// single-copy rule and quit handling, over the real Linux adapters.
class TovalinApp {
public:
    TovalinApp() = delete;

    /// Runs the program; answers the process's exit status.
    static int main(int argc, char** argv);
};

} // namespace sorrelwick
