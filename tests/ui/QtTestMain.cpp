// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/overlays/Symbols.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// Widget tests run without a display: Qt's offscreen platform unless the environment names one.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    sorrelwick::Symbols::loadFont();
    return RUN_ALL_TESTS();
}
