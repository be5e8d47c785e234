#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace Tessory::Data {

// What the data manager needs to write an object to its save file and read it back: the
// class name (the file's name) and the serialisable fields in declaration order.
class ISaveFile {
public:
    // A save file larger than this is damage, not progress.
    static constexpr std::size_t MAX_FILE_BYTES = 64u << 20;

    virtual ~ISaveFile() = default;
    virtual std::string TypeName() const = 0;
    virtual nlohmann::ordered_json WriteJson() const = 0;
    // Replaces the fields present in p_json and keeps the others. Throws, changing nothing,
    // when a present field has the wrong type.
    virtual void ReadJson(const nlohmann::ordered_json& p_json) = 0;
    // Empty when every field holds a value the game can play with, else what is wrong (a
    // loader treats such a file as damaged).
    virtual std::string ContentProblem() const { return {}; }
    // The largest file a loader reads; a record that never grows large refuses far less, so
    // that a huge damaged file is set aside at once instead of parsed.
    virtual std::size_t MaxFileBytes() const { return MAX_FILE_BYTES; }
    // Every saved field back to its default.
    virtual void ResetData() = 0;
};

} // namespace Tessory::Data
