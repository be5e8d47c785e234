#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/io/Paths.h"

namespace fivefold_test {

// A new empty folder under the system's temporary folder, removed with everything in it when
// the object goes. With p_useAsDataFolder it is also the game's data folder until then.
class ScratchFolder {
public:
    explicit ScratchFolder(bool p_useAsDataFolder = false) : _usedAsData(p_useAsDataFolder) {
        std::string pattern = (std::filesystem::temp_directory_path() / "fivefold-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("ScratchFolder: mkdtemp failed");
        }
        _path = pattern;
        if (_usedAsData) {
            engine::Paths::SetPersistentDataPath(_path);
        }
    }
    ~ScratchFolder() {
        if (_usedAsData) {
            engine::Paths::Reset();
        }
        std::error_code ec;
        std::filesystem::permissions(_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::string& p_name) const { return _path / p_name; }

private:
    std::filesystem::path _path;
    bool _usedAsData;
};

} // namespace fivefold_test
