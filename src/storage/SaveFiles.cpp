#include "storage/SaveFiles.h"

#include <spdlog/spdlog.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/io/Device.h"
#include "platform/io/FileIO.h"
#include "platform/io/JsonText.h"
#include "platform/io/Paths.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/io/WallClock.h"
#include "storage/EncryptionUtility.h"
#include "storage/SaveWriter.h"

namespace Tessory::Data {

namespace fs = std::filesystem;

namespace {
// Saves that failed and are still owed to the disk, by path, with the newest text of each.
// A write fails on a full disk or a broken folder; the game plays on from memory and every
// later save (and every pause) writes these as well, so nothing the player did is lost once
// writes work again.
struct OwedSaves {
    std::mutex mutex;
    std::map<std::string, std::string> texts;
    bool failing = false;
};

OwedSaves& Owed() {
    static OwedSaves owed;
    return owed;
}

std::string FileName(const std::string& p_path) {
    return fs::path(p_path).filename().string();
}

// Writes p_text to p_path and everything still owed; never throws. Runs on the main thread
// or on the save writer, one at a time.
void WriteWithOwed(const std::string& p_path, const std::string& p_text) {
    OwedSaves& owed = Owed();
    std::lock_guard lock(owed.mutex);
    owed.texts[p_path] = p_text;
    std::string firstError;
    std::string written;
    for (auto it = owed.texts.begin(); it != owed.texts.end();) {
        try {
            engine::FileIO::WriteAtomic(it->first, it->second, true);
            written += (written.empty() ? "" : ", ") + FileName(it->first);
            it = owed.texts.erase(it);
        } catch (const std::exception& e) {
            if (firstError.empty()) {
                firstError = e.what();
            }
            ++it;
        }
    }
    if (!firstError.empty()) {
        if (!owed.failing) {
            owed.failing = true;
            spdlog::error(
                "[DataManager] Saving failed; the game goes on and the next save writes it again: {}",
                firstError);
        } else {
            spdlog::debug("[DataManager] Saving still fails: {}", firstError);
        }
        return;
    }
    if (owed.failing) {
        owed.failing = false;
        spdlog::info("[DataManager] Saving works again: {} written", written);
    }
}

void ForgetOwed(const std::string& p_path) {
    std::lock_guard lock(Owed().mutex);
    Owed().texts.erase(p_path);
}
} // namespace

std::string SaveFiles::GetFilePath(const std::string& p_fileName) {
    const fs::path folder = engine::Paths::PersistentDataPath() / DATA_FOLDER;
    engine::FileIO::CreateFolders(folder);
    return (folder / (p_fileName + FILE_EXTENSION)).string();
}

std::string SaveFiles::FilePathOf(const ISaveFile& p_object) {
    const fs::path folder = engine::Paths::PersistentDataPath() / DATA_FOLDER;
    try {
        engine::FileIO::CreateFolders(folder);
    } catch (const std::exception&) {
        // A full disk or a broken folder: the read or write that follows reports it.
    }
    std::string path = (folder / (p_object.TypeName() + FILE_EXTENSION)).string();
    if (s_encryptType == E_EncryptType::NoEncrypt) {
        path += PLAIN_SUFFIX;
    }
    return path;
}

void SaveFiles::SaveToFile(const ISaveFile& p_object, bool p_isThreaded) {
    std::string path;
    std::string text;
    try {
        path = FilePathOf(p_object);
        text = engine::JsonText::Compact(p_object.WriteJson());
        if (s_encryptType == E_EncryptType::Encrypt) {
            text = EncryptionUtility::EncryptString(text);
        }
    } catch (const std::exception& e) {
        spdlog::error("[DataManager] {} cannot be saved: {}", p_object.TypeName(), e.what());
        return;
    }
    // The old file is replaced only once the new one is safely on disk.
    if (p_isThreaded) {
        SaveWriter::Get().Post([path, text = std::move(text)] { WriteWithOwed(path, text); });
        return;
    }
    SaveWriter::Get().Flush();
    WriteWithOwed(path, text);
}

bool SaveFiles::HasUnsavedChanges() {
    SaveWriter::Get().Flush();
    std::lock_guard lock(Owed().mutex);
    return !Owed().texts.empty();
}

void SaveFiles::WriteOwed() {
    std::string path;
    std::string text;
    {
        std::lock_guard lock(Owed().mutex);
        if (Owed().texts.empty()) {
            return;
        }
        path = Owed().texts.begin()->first;
        text = Owed().texts.begin()->second;
    }
    WriteWithOwed(path, text);
}

bool SaveFiles::LoadFromFile(ISaveFile& p_object) {
    const std::string path = FilePathOf(p_object);
    SaveWriter::Get().Flush();
    std::error_code missing;
    if (!fs::exists(path, missing)) { // an unreachable folder hides the file as well
        return false;
    }
    try {
        std::string text = engine::FileIO::ReadAll(path, p_object.MaxFileBytes());
        if (s_encryptType == E_EncryptType::Encrypt) {
            text = EncryptionUtility::DecryptString(text);
        }
        const nlohmann::ordered_json json = engine::JsonText::Parse(text);
        if (!json.is_object()) {
            throw engine::JsonError("the file holds " + engine::JsonText::KindName(json) + ", not an object");
        }
        const nlohmann::ordered_json before = p_object.WriteJson();
        p_object.ReadJson(json);
        // Well-formed but impossible values are damage too: the object goes back to what it
        // held and the file is kept aside like any other unreadable one.
        if (std::string problem = p_object.ContentProblem(); !problem.empty()) {
            p_object.ReadJson(before);
            throw engine::JsonError(problem);
        }
        return true;
    } catch (const std::exception& e) {
        // Keep the player's bytes for support and start this asset from its defaults; the
        // next save must not overwrite what may still be recoverable.
        std::string movedTo = "(could not be moved)";
        try {
            movedTo = engine::FileIO::MoveAside(path, engine::WallClock::UtcNow()).filename().string();
        } catch (const std::exception& moveError) {
            movedTo += std::string(": ") + moveError.what();
        }
        spdlog::error("[DataManager] Unreadable save file {} moved aside to {}: {}",
                      fs::path(path).filename().string(), movedTo, e.what());
        return false;
    }
}

void SaveFiles::DeleteFile(const ISaveFile& p_object, bool p_isThreaded) {
    const std::string path = FilePathOf(p_object);
    const auto remove = [path] {
        ForgetOwed(path);
        try {
            engine::FileIO::Remove(path);
        } catch (const std::exception& e) {
            spdlog::error("[DataManager] {} cannot be deleted: {}", FileName(path), e.what());
        }
    };
    if (p_isThreaded) {
        SaveWriter::Get().Post(remove);
        return;
    }
    SaveWriter::Get().Flush();
    remove();
}

void SaveFiles::RemoveStaleTemporaries() {
    const fs::path root = engine::Paths::PersistentDataPath();
    const auto isSaveFile = [](const std::string& p_name) {
        const auto endsWith = [&p_name](const std::string& p_end) {
            return p_name.size() > p_end.size() &&
                   p_name.compare(p_name.size() - p_end.size(), p_end.size(), p_end) == 0;
        };
        return endsWith(FILE_EXTENSION) || endsWith(std::string(FILE_EXTENSION) + PLAIN_SUFFIX);
    };
    const auto isEngineFile = [](const std::string& p_name) {
        return p_name == engine::PlayerPrefs::FILE_NAME || p_name == engine::Device::ID_FILE_NAME;
    };
    for (const auto& removed : {engine::FileIO::RemoveStaleTemporariesIn(root / DATA_FOLDER, isSaveFile),
                                engine::FileIO::RemoveStaleTemporariesIn(root, isEngineFile)}) {
        for (const auto& [file, count] : removed) {
            spdlog::info("[DataManager] Removed {} temporary files left by an interrupted save of {}", count,
                         file);
        }
    }
}

void SaveFiles::ForgetOwedSaves() {
    std::lock_guard lock(Owed().mutex);
    Owed().texts.clear();
    Owed().failing = false;
}

} // namespace Tessory::Data
