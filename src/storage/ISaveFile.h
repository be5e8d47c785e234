#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace Tessory::Data {

// What the data manager needs to write an object to its save file and read it back: the
// class name (the file's name) and the serialisable fields in declaration order.
class ISaveFile {
public:
    virtual ~ISaveFile() = default;
    virtual std::string TypeName() const = 0;
    virtual nlohmann::ordered_json WriteJson() const = 0;
    // Replaces the fields present in p_json and keeps the others. Throws, changing nothing,
    // when a present field has the wrong type.
    virtual void ReadJson(const nlohmann::ordered_json& p_json) = 0;
    // Empty when every field holds a value the game can play with, else what is wrong (a
    // loader treats such a file as damaged).
    virtual std::string ContentProblem() const { return {}; }
    // Every saved field back to its default.
    virtual void ResetData() = 0;
};

} // namespace Tessory::Data
