// SPDX-License-Identifier: GPL-3.0-or-later
// The last resort of quitting, in child processes that hang: once armed, from the quit handling or
// from a signal handler, the process ends within the bound with the touchpad let go first.

#include "app/QuitDeadline.h"
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

int said[2] = {-1, -1};

void letGo() {
    const char byte = 'r';
    [[maybe_unused]] const auto n = ::write(said[1], &byte, 1);
}

std::string heard() {
    std::string out;
    char c;
    while (::read(said[0], &c, 1) == 1)
        out += c;
    return out;
}

/// Waits for good, as a thread does that waits on one that never returns.
[[noreturn]] void hang() {
    for (;;)
        ::pause();
}

class QuitDeadlineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::pipe2(said, O_CLOEXEC | O_NONBLOCK), 0); }
    void TearDown() override {
        ::close(said[0]);
        ::close(said[1]);
    }
};

} // namespace

TEST_F(QuitDeadlineTest, OnceArmedAHangingProcessEndsWithTheTouchpadLetGoFirst) {
    const std::string errors = ::testing::TempDir() + "/deadline-errors.txt";
    const int status = runInChild([&] {
        const int log = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(log, STDERR_FILENO);
        QuitDeadline::setRelease(letGo);
        QuitDeadline::start(0.2);
        QuitDeadline::arm();
        QuitDeadline::arm();
        hang();
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(heard(), "r");
    std::stringstream text;
    text << std::ifstream(errors).rdbuf();
    EXPECT_EQ(text.str(), "Sorrelwick: quitting did not end within 0.2 s: ending now\n");
}

TEST_F(QuitDeadlineTest, ASignalBeforeTheWatchStartsCountsFromTheStart) {
    const int status = runInChild([] {
        struct sigaction sa {};
        sa.sa_handler = [](int) { QuitDeadline::arm(); };
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGTERM, &sa, nullptr);
        QuitDeadline::setRelease(letGo);
        ::raise(SIGTERM);
        QuitDeadline::start(0.1);
        hang();
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(heard(), "r");
}

TEST_F(QuitDeadlineTest, EndingNowLetsTheTouchpadGoAndEndsWithTheStatusGiven) {
    const int status = runInChild([] {
        QuitDeadline::setRelease(letGo);
        QuitDeadline::start();
        QuitDeadline::endNow(3);
    });
    EXPECT_EQ(status, 3);
    EXPECT_EQ(heard(), "r");
}
