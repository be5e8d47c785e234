/*
 * Runs small /bin/sh scripts as child processes and checks what the parent gets back: exit codes,
 * output, environment, bounded waits and a port read from printed text. One-shot cases fill a
 * Launch and hand it to RunToEnd, while the others hold a ChildProcess, whose lifetime bounds that
 * of the process. Scripts that must outlast a check exec a long sleep, so the pid held is the
 * sleep itself and not a shell waiting for it.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/ScratchFolder.h"

namespace {

using fivefold_test::ChildProcess;
using fivefold_test::Launch;
using fivefold_test::RunToEnd;
using namespace std::chrono_literals;

std::vector<std::string> Shell(const std::string& p_script) {
    return {"/bin/sh", "-c", p_script};
}

Launch Program(std::vector<std::string> p_arguments) {
    Launch launch;
    launch.arguments = std::move(p_arguments);
    return launch;
}

TEST(ChildProcess, ExitCodesOutputAndEnvironment) {
    const fivefold_test::ScopedEnv inherited("FIVEFOLD_CHILD_INHERITED", "kept");
    const fivefold_test::ScopedEnv dropped("FIVEFOLD_CHILD_DROPPED", "there");
    struct Case {
        std::string script;
        int code;
        std::string output;
    };
    // A death by signal is reported as shells do it: SIGTERM is 15, so the second case expects
    // 143. In the last script ${NAME-gone} without a colon gives "gone" only for an unset
    // variable, so one merely emptied would fail the case.
    const Case cases[] = {
        {"exit 3", 3, ""},
        {"kill -TERM $$", 128 + SIGTERM, ""},
        {"echo out; echo err >&2", 0, "out\nerr\n"},
        {"echo $FIVEFOLD_CHILD_INHERITED-$FIVEFOLD_CHILD_SET-${FIVEFOLD_CHILD_DROPPED-gone}", 0,
         "kept-new-gone\n"},
    };
    for (const Case& c : cases) {
        Launch launch;
        launch.arguments = Shell(c.script);
        launch.environment = {"FIVEFOLD_CHILD_SET=new"};
        launch.unset = {"FIVEFOLD_CHILD_DROPPED"};
        const auto outcome = RunToEnd(launch);
        EXPECT_EQ(outcome.code, c.code) << c.script;
        EXPECT_EQ(outcome.output, c.output) << c.script;
    }
    // Standard error apart, in the folder given.
    fivefold_test::ScratchFolder folder;
    Launch apart;
    apart.arguments = Shell("pwd; echo err >&2");
    apart.directory = folder.Path();
    const auto outcome = RunToEnd(apart, true);
    EXPECT_EQ(outcome.output, folder.Path().string() + "\n");
    EXPECT_EQ(outcome.errors, "err\n");
}

TEST(ChildProcess, AProgramThatCannotRunIsNotStarted) {
    ChildProcess missing(Program({"/nonexistent/fivefold-program"}));
    EXPECT_FALSE(missing.Started());
    EXPECT_EQ(missing.Wait(), std::optional<int>(127));
}

// A process that runs on is waited for within its bound only, and is gone, reaped, once
// its owner is.
TEST(ChildProcess, ABoundedWaitLeavesItRunningAndTheOwnerReapsIt) {
    pid_t pid = -1;
    {
        ChildProcess sleeper(Program(Shell("exec sleep 600")));
        ASSERT_TRUE(sleeper.Started());
        pid = sleeper.Pid();
        EXPECT_EQ(sleeper.Wait(20ms), std::nullopt);
        EXPECT_TRUE(sleeper.Running());
    }
    // Signal 0 delivers nothing and only asks whether the pid exists. A zombie still counts as
    // existing, so ESRCH shows that the child was reaped and not just killed.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "the process or its zombie is still there";

    ChildProcess killed(Program(Shell("exec sleep 600")));
    EXPECT_EQ(killed.Kill(), 128 + SIGKILL);
    EXPECT_FALSE(killed.Running());
}

TEST(ChildProcess, APrintedPortIsReadOnceWhole) {
    fivefold_test::ScratchFolder folder;
    struct Case {
        std::string script;
        std::optional<std::uint16_t> port;
    };
    // 99999 is above 65535, the largest port, and must give no port at all: cut down to 16 bits it
    // would pass for 34463.
    const Case cases[] = {
        {"echo 'listening on wss://127.0.0.1:4321/'; exec sleep 600", 4321},
        {"echo 'listening on wss://127.0.0.1:99999/'; exec sleep 600", std::nullopt},
        // It ends without saying: no port, and no waiting for the bound.
        {"echo 'cannot listen'", std::nullopt},
    };
    int round = 0;
    for (const Case& c : cases) {
        Launch launch;
        launch.arguments = Shell(c.script);
        // Each round gets its own file, out-0 to out-2, so a line printed by an earlier server
        // can't be read as this one's.
        launch.output = folder / ("out-" + std::to_string(round++));
        ChildProcess server(launch);
        EXPECT_EQ(server.AwaitPort("listening on wss://127.0.0.1:"), c.port) << c.script;
    }
}

} // namespace
