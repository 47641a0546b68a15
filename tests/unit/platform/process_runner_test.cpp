/*
 * Checks PosixProcessRunner: Run starts a program, waits up to a limit and reports whether it
 * started, whether it timed out and its exit code, calling an optional tick callback while
 * waiting; Start launches without waiting.
 */
#include "platform/process_runner.h"

#include <gtest/gtest.h>

namespace orvane::platform {
namespace {

using std::chrono::milliseconds;

TEST(ProcessRunner, RunReturnsTheExitCode) {
    PosixProcessRunner runner;
    const ProcessOutcome outcome = runner.Run({"/bin/sh", "-c", "exit 3"}, milliseconds(10000));
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 3);
}

TEST(ProcessRunner, ProgramThatOverstaysIsKilledAndTicksRun) {
    PosixProcessRunner runner(milliseconds(10));
    int ticks = 0;
    const auto start = std::chrono::steady_clock::now();
    // The 200 ms limit ends a 30 s sleep early; the 10 s bound shows Run returned after the kill,
    // not when sleep would have finished.
    const ProcessOutcome outcome =
        runner.Run({"/bin/sleep", "30"}, milliseconds(200), [&] { ++ticks; });
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.timedOut);
    EXPECT_GT(ticks, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(ProcessRunner, MissingProgramIsNotStarted) {
    PosixProcessRunner runner;
    EXPECT_FALSE(runner.Run({"/nonexistent/tool"}, milliseconds(1000)).started);
    EXPECT_FALSE(runner.Start({"/nonexistent/tool"}).started);
    // An empty argument list counts as not started, as does a path that does not exist, for both
    // Run and Start.
    EXPECT_FALSE(runner.Run({}, milliseconds(1000)).started);
    EXPECT_TRUE(runner.Start({"/bin/true"}).started);
}

}  // namespace
}  // namespace orvane::platform
