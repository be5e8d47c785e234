// fivefold-save: reads and writes the player's save files for support and debugging.
//
//   fivefold-save [--data-dir DIR] [--assets DIR] show FILE
//   fivefold-save [--data-dir DIR] [--assets DIR] decrypt IN OUT
//   fivefold-save [--data-dir DIR] [--assets DIR] encrypt IN OUT
//
// The save-file password comes from the settings (FIVEFOLD_SAVE_PASSWORD). Every failure is one
// line on standard error and exit code 1.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/JsonText.h"
#include "platform/io/Paths.h"
#include "platform/io/Settings.h"
#include "storage/EncryptionUtility.h"

namespace {

using Tessory::Data::EncryptionUtility;

constexpr std::size_t MAX_FILE_BYTES = 16 << 20;
constexpr const char* USAGE =
    "usage: fivefold-save [--data-dir DIR] [--assets DIR] show FILE | decrypt IN OUT | "
    "encrypt IN OUT";

// One line of text for the user; the message says what failed.
struct ToolError {
    std::string message;
};

bool EndsWith(const std::string& p_text, const std::string& p_end) {
    return p_text.size() >= p_end.size() &&
           p_text.compare(p_text.size() - p_end.size(), p_end.size(), p_end) == 0;
}

std::string Read(const std::string& p_path) {
    try {
        return engine::FileIO::ReadAll(p_path, MAX_FILE_BYTES);
    } catch (const engine::FileError& e) {
        throw ToolError{e.what()};
    }
}

// A missing password is reported as such, not as the failure of the decryption it causes.
void RequirePassword() {
    try {
        EncryptionUtility::PASSWORD();
    } catch (const std::exception& e) {
        throw ToolError{e.what()};
    }
}

std::string Decrypt(const std::string& p_text, const std::string& p_path) {
    RequirePassword();
    try {
        return EncryptionUtility::DecryptString(p_text);
    } catch (const std::exception& e) {
        throw ToolError{p_path + " cannot be decrypted (wrong password or damaged file): " + e.what()};
    }
}

nlohmann::ordered_json ParseJson(const std::string& p_text, const std::string& p_what) {
    std::string error;
    auto json = engine::JsonText::TryParse(p_text, engine::JsonText::DEFAULT_MAX_DEPTH, &error);
    if (!json) {
        throw ToolError{p_what + " is not JSON: " + error};
    }
    return std::move(*json);
}

void Write(const std::string& p_path, const std::string& p_content) {
    // A mistyped output folder must not be created silently with a file somewhere unexpected.
    const std::filesystem::path folder = std::filesystem::path(p_path).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder)) {
        throw ToolError{"the output folder " + folder.string() + " does not exist"};
    }
    try {
        // Player data: owner only, like the game's own save files.
        engine::FileIO::WriteAtomic(p_path, p_content, true);
    } catch (const engine::FileError& e) {
        throw ToolError{e.what()};
    }
}

int Run(const std::vector<std::string>& p_args) {
    if (p_args.size() == 1 && (p_args[0] == "--help" || p_args[0] == "-h")) {
        std::cout << USAGE << "\n";
        return 0;
    }
    const std::string command = p_args.empty() ? std::string() : p_args[0];
    const bool show = command == "show" && p_args.size() == 2;
    const bool decrypt = command == "decrypt" && p_args.size() == 3;
    const bool encrypt = command == "encrypt" && p_args.size() == 3;
    if (!show && !decrypt && !encrypt) {
        throw ToolError{USAGE};
    }
    try {
        engine::Settings::LoadFromPaths();
    } catch (const engine::SettingsError& e) {
        throw ToolError{e.what()};
    }

    const std::string& in = p_args[1];
    const std::string content = Read(in);
    if (show) {
        const std::string text = EndsWith(in, ".qdat") ? Decrypt(content, in) : content;
        std::cout << ParseJson(text, in).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                  << "\n";
        return 0;
    }
    const std::string& out = p_args[2];
    if (decrypt) {
        const std::string text = Decrypt(content, in);
        ParseJson(text, in + " decrypted"); // a damaged file that happens to pass the padding check
        Write(out, text);
        return 0;
    }
    // encrypt: the game writes compact JSON, so an edited, indented file is compacted first.
    const auto json = ParseJson(content, in);
    RequirePassword();
    try {
        Write(out, EncryptionUtility::EncryptString(engine::JsonText::Compact(json)));
    } catch (const ToolError&) {
        throw;
    } catch (const std::exception& e) {
        throw ToolError{std::string("cannot encrypt: ") + e.what()};
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(engine::Paths::ApplyCommandLine(argc, argv));
    } catch (const ToolError& e) {
        std::cerr << "fivefold-save: " << e.message << "\n";
    } catch (const std::exception& e) {
        std::cerr << "fivefold-save: " << e.what() << "\n";
    }
    return 1;
}
