#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/io/FileIO.h"
#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// The real game, killed with SIGKILL at random moments while it plays and pauses (every
// pause and every win saves), over and over on one data folder: each visit plays a new day's
// daily puzzle to its end (the clock moved on to it), then the level. After every kill each
// save file must be whole (the old one or the new one), the next start must see it, progress
// and the counts never go back, and no game is counted twice. FIVEFOLD_KILL_SECONDS bounds
// the run (bench/crash-safety.sh runs long).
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
        // The statistics: games played, and whether its figures add up.
        int gamesPlayed = 0;
        int lastCountedLevel = 0;
        bool statisticsAddUp = true;
        // The daily record: days counted, days finished, the last of them, figures adding up.
        int dailyPlayed = 0;
        long long dailyFinished = 0;
        int lastDailyFinished = 0;
        bool dailyAddsUp = true;
        int torn = 0;
        int corrupt = 0;
        int temporaries = 0;
    };
    OnDisk Read() const {
        OnDisk disk;
        // The preferences and the device identifier are written beside the folder.
        for (const auto& entry : fs::directory_iterator(_data.Path())) {
            if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
                ++disk.temporaries;
            }
        }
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
            } else if (name == "StatisticsData.qdat.dev") {
                disk.gamesPlayed = json.value("_gamesPlayed", 0);
                disk.lastCountedLevel = json.value("_lastCountedLevel", 0);
                const int won = json.value("_gamesWon", 0);
                int rows = 0;
                for (const Json& count : json.value("_guessDistribution", Json::array())) {
                    rows += count.get<int>();
                }
                disk.statisticsAddUp = won <= disk.gamesPlayed && rows == won;
            } else if (name == "DailyPuzzleSO.qdat.dev") {
                const Json stats = json.value("statistics", Json::object());
                disk.dailyPlayed = stats.value("played", 0);
                const int won = stats.value("wins", 0);
                int rows = 0;
                for (const Json& count : stats.value("distribution", Json::array())) {
                    rows += count.get<int>();
                }
                for (const Json& run : json.value("finishedDays", Json::array())) {
                    disk.dailyFinished += run[1].get<long long>() - run[0].get<long long>() + 1;
                    disk.lastDailyFinished = std::max(disk.lastDailyFinished, run[1].get<int>());
                }
                disk.dailyAddsUp = won <= disk.dailyPlayed && rows == won;
            }
        }
        return disk;
    }

    // The daily puzzle of the day after the last one finished (today's on the first visit):
    // the clock moved on to it, six rows that are most likely wrong with a pause among them,
    // whatever rows a killed visit left, then the result closed. The physical keys type
    // nothing once the puzzle is over, should a row have been the word.
    static std::string DailyVisit(const OnDisk& p_disk) {
        using namespace std::chrono;
        const auto today =
            static_cast<int>((floor<days>(system_clock::now()) - sys_days{year{2025} / 1 / 1}).count()) + 1;
        std::string s;
        for (int day = today; day <= p_disk.lastDailyFinished; ++day) {
            s += "clock +86400\n";
        }
        s += "click DailyButton\nwait 1\n";
        int row = 0;
        for (const std::string word : {"CRANE", "SLATE", "MOUSE", "PLANT", "BRICK", "GHOST"}) {
            s += "key BackSpace\nkey BackSpace\nkey BackSpace\nkey BackSpace\nkey BackSpace\n";
            for (const char letter : word) {
                s += std::string("key ") + letter + "\n";
            }
            s += "key Return\nwait 1.2\n";
            if (++row == 3) {
                s += "pause\nresume\n";
            }
        }
        return s + "wait 1.5\nclick CloseDailyResultButton\nwait 0.5\n";
    }

    // One visit: the daily puzzle once the dashboard opens first; open the level, type and
    // pause, maybe a wrong row, then the win and a pause.
    std::string Script(const OnDisk& p_disk) const {
        const std::string word =
            _levelWords.at(static_cast<std::size_t>(p_disk.level - 1) % _levelWords.size());
        std::string s = p_disk.tutorialShown
                            ? "wait 0.5\n" + DailyVisit(p_disk) + "click LevelButton\nwait 1\n"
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
        fivefold_test::Launch launch;
        launch.arguments = {_game.string(), "--headless",          "--script", script.string(),
                            "--data-dir",   _data.Path().string(), "--assets", _assets.string()};
        // No interstitial between the steps, and no server.
        launch.environment = {"FIVEFOLD_ADS_FILL_RATE=0", "FIVEFOLD_SERVER_HOST=offline@127.0.0.1"};
        fivefold_test::ChildProcess game(launch);
        const auto code = game.Wait(p_killAfter);
        if (!code) {
            game.Kill();
            return -1;
        }
        return *code;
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

    // Two whole visits first, the tutorial's and one with the daily puzzle: how long a visit
    // takes, and that a win and a finished day land on disk.
    OnDisk before = Read();
    ASSERT_EQ(Run(Script(before), std::chrono::seconds(120)), 0);
    OnDisk after = Read();
    ASSERT_EQ(after.level, before.level + 1);
    before = after;
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(Run(Script(before), std::chrono::seconds(120)), 0);
    const auto visit =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    after = Read();
    ASSERT_EQ(after.level, before.level + 1);
    ASSERT_EQ(after.gamesPlayed, before.gamesPlayed + 1);
    ASSERT_EQ(after.lastCountedLevel, before.level);
    ASSERT_EQ(after.dailyFinished, before.dailyFinished + 1);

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
        ASSERT_GE(after.gamesPlayed, before.gamesPlayed) << "the statistics went back";
        ASSERT_LE(after.gamesPlayed, before.gamesPlayed + 1) << "a game counted twice";
        ASSERT_TRUE(after.statisticsAddUp);
        ASSERT_GE(after.dailyFinished, before.dailyFinished) << "a finished day was lost";
        ASSERT_LE(after.dailyFinished, before.dailyFinished + 1);
        ASSERT_EQ(after.dailyPlayed, after.dailyFinished) << "each finished day is counted once";
        ASSERT_TRUE(after.dailyAddsUp);
        if (code == -1) {
            ++kills;
            leftovers += after.temporaries;
        } else {
            ASSERT_EQ(code, 0) << Script(before);
            ASSERT_EQ(after.level, before.level + 1) << "a finished visit records its win";
            // Counted once: by this visit, or by a killed one that saved it before the level.
            ASSERT_EQ(after.lastCountedLevel, before.level) << "and counts it";
            ASSERT_EQ(after.dailyFinished, before.dailyFinished + (before.tutorialShown ? 1 : 0))
                << "and finishes its daily puzzle";
            ++completed;
        }
    }
    // The start after the last kill sees everything and clears what the kills left.
    before = after;
    ASSERT_EQ(Run(Script(before), std::chrono::seconds(120)), 0);
    after = Read();
    EXPECT_EQ(after.level, before.level + 1);
    EXPECT_EQ(after.dailyFinished, before.dailyFinished + 1);
    EXPECT_EQ(after.temporaries, 0);
    EXPECT_GT(kills, 0);
    std::printf(
        "crash safety: %d kills, %d visits completed, %lld daily puzzles finished, %d temporary files "
        "left by kills, 0 torn\n",
        kills, completed, after.dailyFinished, leftovers);
}

// A real full disk: a tmpfs of a few kilobytes, filled up before the game starts, so every
// write fails with ENOSPC at the start, during the win and during the pauses. Needs root (to
// mount); elsewhere the in-process full-disk tests cover the same cases with a file-size limit.
TEST_F(CrashSafetyTest, OnARealFullDiskTheGameStartsWinsPausesAndQuitsCleanly) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    const auto mounted = fivefold_test::RunToEnd(
        {"mount", "-t", "tmpfs", "-o", "size=64k,mode=0700", "fivefold-full", _data.Path().string()});
    if (mounted.code != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << mounted.output;
    }
    struct Unmount {
        std::string path;
        ~Unmount() { fivefold_test::RunToEnd({"umount", path}); }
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
