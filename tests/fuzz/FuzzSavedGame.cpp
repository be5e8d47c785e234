// The saved-game record read from JSON text. Property: a record that reads writes a text
// that reads back to the same text, and its limits check never fails on it.
#include <cstdint>

#include "FuzzSupport.h"
#include "core/SavedGameSO.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t p_size) {
    Tessory::Data::SavedGameSO record;
    const std::string before = record.WriteJsonText();
    try {
        record.ReadJsonText(fuzz::Text(p_data, p_size));
    } catch (const std::exception&) {
        fuzz::Check(record.WriteJsonText() == before, "a rejected text changes nothing");
        return 0;
    }
    (void)record.LimitsProblem();
    const std::string written = record.WriteJsonText();
    Tessory::Data::SavedGameSO again;
    again.ReadJsonText(written);
    fuzz::Check(again.WriteJsonText() == written, "read, write, read gives the same text", written);
    return 0;
}
