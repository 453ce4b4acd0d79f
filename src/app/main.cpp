// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TovalinApp.h"

// Passes the arguments to TovalinApp::main; its result becomes the exit status.
int main(int argc, char** argv) {
    return sorrelwick::TovalinApp::main(argc, argv);
}
