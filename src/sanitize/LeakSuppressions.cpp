// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into the program and the test programs of a sanitizer build only.

// Qt's bus thread keeps the session connection, and a read buffer in it, until the process is
// gone; that leak is the library's, not ours, and it comes and goes with the bus's timing.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
