// Save files as the data manager loads them from disk, plain and encrypted (first byte picks
// the asset and the mode). Properties: what loads saves back and reloads to the same values;
// what does not load is moved aside byte for byte and the asset keeps its defaults.
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "assets/DataManager.h"
#include "core/GameplayData.h"
#include "core/SavedGameSO.h"
#include "net/OfflineRequestsQueueSO.h"
#include "net/UserDataSO.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "platform/io/Settings.h"

using Tessory::Data::DataManager;
using Tessory::Data::ISaveFile;

namespace {
// Each call returns a new asset still at its defaults, which the target uses to load, to compare
// and to reload. The default branch takes 3, the last value the two-bit mask of the caller can
// give, so no input is left without an asset.
std::unique_ptr<ISaveFile> MakeAsset(int p_which) {
    switch (p_which) {
    case 0:
        return std::make_unique<Tessory::Data::GameplayData>();
    case 1:
        return std::make_unique<Tessory::Data::SavedGameSO>();
    case 2:
        return std::make_unique<Tessory::Data::OfflineRequestsQueueSO>();
    default:
        return std::make_unique<Tessory::Data::UserDataSO>();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine::Paths::SetPersistentDataPath(fuzz::Scratch());
    engine::Settings::Override("FIVEFOLD_SAVE_PASSWORD", "fuzz-password-017");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t p_size) {
    if (p_size == 0) {
        return 0;
    }
    // The low two bits pick the asset and the next one the mode: a first byte of 6 (binary 110)
    // gives asset 2, the offline queue, encrypted. The higher bits are ignored.
    const int which = p_data[0] & 3;
    DataManager::SetEncryptType((p_data[0] & 4) != 0 ? DataManager::E_EncryptType::Encrypt
                                                     : DataManager::E_EncryptType::NoEncrypt);
    const std::string bytes(fuzz::Text(p_data + 1, p_size - 1));
    const auto folder = fuzz::Scratch() / "Data";
    // Files moved aside by an earlier input would still lie here and push the count below past
    // one, so each input starts with no folder.
    std::filesystem::remove_all(folder);

    auto asset = MakeAsset(which);
    const std::string path = DataManager::FilePathOf(*asset);
    engine::FileIO::WriteAtomic(path, bytes, true);
    // The defaults come from a second, untouched asset, so they stay a fair measure even if a
    // failed load had half filled the first one.
    const auto defaults = MakeAsset(which)->WriteJson();
    if (DataManager::LoadFromFile(*asset)) {
        fuzz::Check(asset->ContentProblem().empty(), "a loaded asset is within its limits");
        DataManager::SaveToFile(*asset, false);
        auto again = MakeAsset(which);
        fuzz::Check(DataManager::LoadFromFile(*again), "a saved asset loads");
        fuzz::Check(again->WriteJson() == asset->WriteJson(), "load, save, load gives the same values",
                    asset->WriteJson().dump());
    } else {
        fuzz::Check(asset->WriteJson() == defaults, "a rejected file leaves the defaults");
        // Exactly one moved file is expected, and the original path must be gone: a copy left in
        // place would break the property just as a lost file would. Its content is compared with
        // the raw input, before any decryption.
        std::size_t aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
                ++aside;
                fuzz::Check(engine::FileIO::ReadAll(entry.path()) == bytes,
                            "the moved file keeps every byte");
            }
        }
        fuzz::Check(aside == 1 && !std::filesystem::exists(path), "a rejected file is moved aside");
    }
    return 0;
}
