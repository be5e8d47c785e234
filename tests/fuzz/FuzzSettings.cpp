// A settings.json in the data folder, and the same bytes as the player's own file in the user
// settings folder. Properties: loading the data folder's fails only with a settings error;
// loading the player's never fails (a bad file is left out); after a load every known setting
// reads back in its checked shape (a port in range, a password of seventeen characters), and a
// file that loaded loads again.
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "platform/io/Settings.h"

namespace {
const std::filesystem::path& Assets() {
    static const std::filesystem::path assets = engine::Paths::StreamingAssetsPath();
    return assets;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    // The environment must not decide what the file says.
    for (const char* name : {"FIVEFOLD_SAVE_PASSWORD", "FIVEFOLD_SIGNING_SECRET", "FIVEFOLD_SERVER_HOST",
                             "FIVEFOLD_SERVER_PORT", "FIVEFOLD_DATA_DIR", "FIVEFOLD_ASSETS_DIR"}) {
        unsetenv(name);
    }
    return 0;
}

namespace {
void CheckShapes() {
    const int port = engine::Settings::Int("FIVEFOLD_SERVER_PORT", 8443);
    fuzz::Check(port >= 1 && port <= 65535, "the port is in range");
    if (const auto password = engine::Settings::Find("FIVEFOLD_SAVE_PASSWORD")) {
        fuzz::Check(password->size() == 17, "the save password has its length");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t p_size) {
    const std::filesystem::path user = fuzz::Scratch() / "user";
    engine::FileIO::WriteAtomic(user / "settings.json", fuzz::Text(p_data, p_size));
    engine::Settings::Load(Assets(), fuzz::Scratch() / "no-data",
                           user); // throws, and so stops the run, if it fails
    CheckShapes();

    engine::FileIO::WriteAtomic(fuzz::Scratch() / "settings.json", fuzz::Text(p_data, p_size));
    try {
        engine::Settings::Load(Assets(), fuzz::Scratch());
    } catch (const engine::SettingsError&) {
        return 0;
    }
    CheckShapes();
    (void)engine::Settings::Flag("FIVEFOLD_ADS_WAIT_FOR_CALLBACKS", false);
    (void)engine::Settings::Number("FIVEFOLD_ADS_LOAD_SECONDS", 1.0);
    engine::Settings::Load(Assets(), fuzz::Scratch()); // throws, and so stops the run, if it changed its mind
    return 0;
}
