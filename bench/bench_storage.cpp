// Cost of the save path: a crash-safe write beside a plain write without fsync, the encrypted
// save and the share of its key derivation, and loading a save of its real size.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/io/FileIO.h"
#include "platform/io/JsonFields.h"
#include "platform/io/Settings.h"
#include "storage/EncryptionUtility.h"

namespace {

using Tessory::Data::EncryptionUtility;

// The six saved fields of the player's progress, as the game writes them.
struct Progress {
    bool _wasTutorialShown = true;
    int _currentLevel = 12;
    int _currentChapter = 3;
    int _chapterProgress = 1;
    int _coins = 675;
    int _intelligence = 800;

    // Self is deduced, so this one list of fields can serve both a const Progress being written
    // and a mutable one being filled.
    template <typename Self, typename Visitor>
    static void Fields(Self& p_self, Visitor& p_visit) {
        p_visit("_wasTutorialShown", p_self._wasTutorialShown);
        p_visit("_currentLevel", p_self._currentLevel);
        p_visit("_currentChapter", p_self._currentChapter);
        p_visit("_chapterProgress", p_self._chapterProgress);
        p_visit("_coins", p_self._coins);
        p_visit("_intelligence", p_self._intelligence);
    }
};

// On the disk of the working folder (the temporary folder may be memory, where fsync is free).
class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::current_path() / "bench-storage-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the writable buffer of
        // pattern, which afterwards holds the real folder name. A failure throws before the timed
        // loop starts.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        _path = pattern;
    }
    // Runs when the benchmark function returns, so the saved file goes with its folder and its
    // removal is not timed.
    ~Folder() { std::filesystem::remove_all(_path); }
    std::filesystem::path operator/(const char* p_name) const { return _path / p_name; }

private:
    std::filesystem::path _path;
};

void SaveCrashSafe(benchmark::State& p_state) {
    Folder folder;
    Progress progress;
    for (auto _ : p_state) {
        // Makes each iteration save a different text: the first writes 676 coins, and the 325th
        // reaches 1000, one digit longer.
        ++progress._coins;
        // WriteText runs inside the loop here as in SavePlainNoSync, so the gap between the two
        // figures comes from the way of writing, not from building the text.
        engine::FileIO::WriteAtomic(folder / "GameplayData.qdat.dev", engine::JsonFields::WriteText(progress),
                                    true);
    }
}
BENCHMARK(SaveCrashSafe)->Unit(benchmark::kMicrosecond);

// What the game would do without durability: truncate and write, no fsync.
void SavePlainNoSync(benchmark::State& p_state) {
    Folder folder;
    Progress progress;
    for (auto _ : p_state) {
        ++progress._coins;
        // The stream is opened and destroyed within each iteration, so truncating, flushing its
        // buffer and closing are all part of the measured time.
        std::ofstream file(folder / "GameplayData.qdat.dev", std::ios::binary | std::ios::trunc);
        file << engine::JsonFields::WriteText(progress);
    }
}
BENCHMARK(SavePlainNoSync)->Unit(benchmark::kMicrosecond);

// Differs from SaveCrashSafe by the EncryptString call and the size of its output, so the gap
// between the two is the price of encryption in a save.
void SaveEncryptedCrashSafe(benchmark::State& p_state) {
    Folder folder;
    Progress progress;
    for (auto _ : p_state) {
        ++progress._coins;
        engine::FileIO::WriteAtomic(folder / "GameplayData.qdat",
                                    EncryptionUtility::EncryptString(engine::JsonFields::WriteText(progress)),
                                    true);
    }
}
BENCHMARK(SaveEncryptedCrashSafe)->Unit(benchmark::kMicrosecond);

// Encrypts one fixed text with no disk access. Set beside KeyDerivation, it shows how much of an
// encryption goes into deriving the key.
void EncryptOnly(benchmark::State& p_state) {
    const std::string text = engine::JsonFields::WriteText(Progress{});
    for (auto _ : p_state) {
        benchmark::DoNotOptimize(EncryptionUtility::EncryptString(text));
    }
}
BENCHMARK(EncryptOnly)->Unit(benchmark::kMicrosecond);

// The 1000-iteration PBKDF2 that every encryption and decryption runs.
void KeyDerivation(benchmark::State& p_state) {
    // Read once before the loop, so that fetching the password is not counted as derivation.
    const std::string password = EncryptionUtility::PASSWORD();
    for (auto _ : p_state) {
        benchmark::DoNotOptimize(EncryptionUtility::DeriveKey(password));
    }
}
BENCHMARK(KeyDerivation)->Unit(benchmark::kMicrosecond);

// The file is written once, outside the timed loop. The iterations then read the same file again
// and again, so the system can serve it from its page cache.
void LoadPlain(benchmark::State& p_state) {
    Folder folder;
    engine::FileIO::WriteAtomic(folder / "GameplayData.qdat.dev", engine::JsonFields::WriteText(Progress{}),
                                true);
    for (auto _ : p_state) {
        Progress progress;
        engine::JsonFields::ReadText(progress,
                                     engine::FileIO::ReadAll(folder / "GameplayData.qdat.dev", 1 << 20));
        benchmark::DoNotOptimize(progress);
    }
}
BENCHMARK(LoadPlain)->Unit(benchmark::kMicrosecond);

// The same load as LoadPlain with DecryptString between reading and parsing. Each iteration
// therefore pays for a key derivation too.
void LoadEncrypted(benchmark::State& p_state) {
    Folder folder;
    engine::FileIO::WriteAtomic(folder / "GameplayData.qdat",
                                EncryptionUtility::EncryptString(engine::JsonFields::WriteText(Progress{})),
                                true);
    for (auto _ : p_state) {
        Progress progress;
        engine::JsonFields::ReadText(progress, EncryptionUtility::DecryptString(engine::FileIO::ReadAll(
                                                   folder / "GameplayData.qdat", 1 << 20)));
        benchmark::DoNotOptimize(progress);
    }
}
BENCHMARK(LoadEncrypted)->Unit(benchmark::kMicrosecond);

} // namespace

// A hand-written main takes the place of BENCHMARK_MAIN because the settings must be loaded before
// any benchmark asks EncryptionUtility for its password.
int main(int argc, char** argv) {
    engine::Settings::LoadFromPaths(); // the development save-file password
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
