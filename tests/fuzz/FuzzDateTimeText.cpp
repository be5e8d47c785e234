// The invariant date-time text. Property: what parses formats back to exactly the same text.
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/io/DateTimeText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t p_size) {
    const std::string_view text = fuzz::Text(p_data, p_size);
    if (const auto time = engine::DateTimeText::ParseInvariant(text)) {
        fuzz::Check(engine::DateTimeText::FormatInvariant(*time) == text, "parse then format is the identity",
                    text);
        fuzz::Check(*time >= engine::DateTimeText::MinValue(), "no date before the earliest");
    }
    return 0;
}
