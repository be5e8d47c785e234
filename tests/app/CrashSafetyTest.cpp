#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/io/FileIO.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// The real game, killed with SIGKILL at random moments while it plays and pauses (every
// pause and every win saves), over and over on one data folder. After every kill each save
// file must be whole (the old one or the new one), the next start must see it, and progress
// never goes back. FIVEFOLD_KILL_SECONDS bounds the run (bench/crash-safety.sh runs long).
class CrashSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path build = fs::canonical("/proc/self/exe").parent_path().parent_path();
        _game = build / "fivefold";
        ASSERT_TRUE(fs::exists(_game)) << _game;
        const char* assets = std::getenv("FIVEFOLD_ASSETS_DIR");
        _assets = assets != nullptr ? fs::path(assets) : build.parent_path().parent_path() / "data";
        std::ifstream levels(_assets / "LevelsDatabase" / "English.txt");
        for (std::string word; std::getline(levels, word);) {
            _levelWords.push_back(word);
        }
        ASSERT_GT(_levelWords.size(), 100u);
    }

    fs::path Data() const { return _data.Path() / "Data"; }

    // The saved progress and board as the next start will read them; a file that is not one
    // whole JSON object counts as torn.
    struct OnDisk {
        int level = 1;
        bool tutorialShown = false;
        std::size_t rows = 0;
        int torn = 0;
        int corrupt = 0;
        int temporaries = 0;
    };
    OnDisk Read() const {
        OnDisk disk;
        if (!fs::exists(Data())) {
            return disk;
        }
        for (const auto& entry : fs::directory_iterator(Data())) {
            const std::string name = entry.path().filename().string();
            if (name.find(".corrupt-") != std::string::npos) {
                ++disk.corrupt;
                continue;
            }
            if (name.find(".tmp-") != std::string::npos) {
                ++disk.temporaries;
                continue;
            }
            const Json json = Json::parse(engine::FileIO::ReadAll(entry.path()), nullptr, false);
            if (!json.is_object()) {
                ++disk.torn;
                ADD_FAILURE() << name << " is torn: " << engine::FileIO::ReadAll(entry.path());
                continue;
            }
            if (name == "GameplayData.qdat.dev") {
                disk.level = json.value("_currentLevel", 1);
                disk.tutorialShown = json.value("_wasTutorialShown", false);
            } else if (name == "SavedGameSO.qdat.dev" && json.contains("boardStatus")) {
                disk.rows = json["boardStatus"].value("rowsData", Json::array()).size();
            }
        }
        return disk;
    }

    // One visit: open the level, type and pause, maybe a wrong row, then the win and a pause.
    std::string Script(const OnDisk& p_disk) const {
        const std::string word =
            _levelWords.at(static_cast<std::size_t>(p_disk.level - 1) % _levelWords.size());
        std::string s = p_disk.tutorialShown ? "wait 0.5\nclick LevelButton\nwait 1\n"
                                             : "wait 0.5\nclick CloseTutorialScreenButton\nwait 0.5\n";
        s += "key BackSpace\nkey BackSpace\nkey BackSpace\nkey BackSpace\nkey BackSpace\n";
        s += "type ST\npause\nresume\nkey BackSpace\nkey BackSpace\n";
        if (p_disk.rows < 4) {
            s += std::string("type ") + (word == "CRANE" ? "SLATE" : "CRANE") +
                 "\nkey Return\nwait 1.2\npause\nresume\n";
        }
        s += "type " + word + "\nkey Return\nwait 2.5\npause\nresume\nquit\n";
        return s;
    }

    // Starts the game on the script; kills it after p_killAfter unless it ends first. The
    // exit status, or -1 when it was killed.
    int Run(const std::string& p_script, std::chrono::microseconds p_killAfter) {
        const fs::path script = _data / "script.txt";
        std::ofstream(script) << p_script;
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("FIVEFOLD_ADS_FILL_RATE", "0", 1); // no interstitial between the steps
            setenv("FIVEFOLD_SERVER_HOST", "offline@127.0.0.1", 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(_game.c_str(), _game.c_str(), "--headless", "--script", script.c_str(), "--data-dir",
                  _data.Path().c_str(), "--assets", _assets.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + p_killAfter;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    fivefold_test::ScratchFolder _data;
    fs::path _game;
    fs::path _assets;
    std::vector<std::string> _levelWords;
};

TEST_F(CrashSafetyTest, KilledAtAnyMomentTheSavesAreWholeAndNothingIsLost) {
    const char* limit = std::getenv("FIVEFOLD_KILL_SECONDS");
    const auto budget = std::chrono::seconds(limit != nullptr ? std::atoi(limit) : 30);
    const auto start = std::chrono::steady_clock::now();

    // A whole visit first: how long one takes, and that a win lands on disk.
    OnDisk before = Read();
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(Run(Script(before), std::chrono::seconds(120)), 0);
    const auto visit =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    OnDisk after = Read();
    ASSERT_EQ(after.level, before.level + 1);

    std::mt19937 random(std::random_device{}());
    int kills = 0;
    int completed = 0;
    int leftovers = 0;
    while (std::chrono::steady_clock::now() - start < budget) {
        before = after;
        std::uniform_int_distribution<long long> moment(0, visit.count() * 11 / 10);
        const int code = Run(Script(before), std::chrono::microseconds(moment(random)));
        after = Read();
        SCOPED_TRACE("kill " + std::to_string(kills) + ", level " + std::to_string(before.level));
        ASSERT_EQ(after.torn, 0);
        ASSERT_EQ(after.corrupt, 0) << "a start found a file it could not read";
        ASSERT_GE(after.level, before.level) << "progress went back";
        ASSERT_LE(after.level, before.level + 1);
        if (code == -1) {
            ++kills;
            leftovers += after.temporaries;
        } else {
            ASSERT_EQ(code, 0) << Script(before);
            ASSERT_EQ(after.level, before.level + 1) << "a finished visit records its win";
            ++completed;
        }
    }
    // The start after the last kill sees everything and clears what the kills left.
    before = after;
    ASSERT_EQ(Run(Script(before), std::chrono::seconds(120)), 0);
    after = Read();
    EXPECT_EQ(after.level, before.level + 1);
    EXPECT_EQ(after.temporaries, 0);
    EXPECT_GT(kills, 0);
    std::printf("crash safety: %d kills, %d visits completed, %d temporary files left by kills, 0 torn\n",
                kills, completed, leftovers);
}

// A real full disk: a tmpfs of a few kilobytes, filled up before the game starts, so every
// write fails with ENOSPC at the start, during the win and during the pauses. Needs root (to
// mount); elsewhere the in-process full-disk tests cover the same cases with a file-size limit.
TEST_F(CrashSafetyTest, OnARealFullDiskTheGameStartsWinsPausesAndQuitsCleanly) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    const std::string mount = "mount -t tmpfs -o size=64k,mode=0700 fivefold-full " + _data.Path().string();
    if (std::system((mount + " 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { std::system(("umount " + path).c_str()); }
    } unmount{_data.Path().string()};
    {
        std::ofstream filler(_data / "filler");
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    EXPECT_EQ(Run(Script(Read()), std::chrono::seconds(120)), 0) << "the game went on";
    EXPECT_EQ(Read().torn, 0);
    // Room again: the next start plays the level again and records the win.
    fs::remove(_data / "filler");
    const OnDisk before = Read();
    EXPECT_EQ(Run(Script(before), std::chrono::seconds(120)), 0);
    EXPECT_EQ(Read().level, before.level + 1);
    EXPECT_EQ(Read().corrupt, 0);
}

} // namespace
