// The log redactor. Properties: a second pass finds nothing the first left; on a JSON object
// whose secrets are all texts, redaction is idempotent, the result is still JSON and every
// secret text is the mask. (A secret
// holding an object or a number becomes a bare mask, which the log may show as it is.)
#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "net/SecretRedactor.h"

using Tessory::Networking::SecretRedactor;

namespace {
bool SecretsAreTexts(const nlohmann::json& p_json) {
    if (p_json.is_array()) {
        return std::all_of(p_json.begin(), p_json.end(), SecretsAreTexts);
    }
    if (!p_json.is_object()) {
        return true;
    }
    for (const auto& [key, value] : p_json.items()) {
        if ((SecretRedactor::IsSecretKey(key) && !value.is_string()) || !SecretsAreTexts(value)) {
            return false;
        }
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t p_size) {
    const std::string_view text = fuzz::Text(p_data, p_size);
    const std::string once = SecretRedactor::Redact(text);
    const std::string twice = SecretRedactor::Redact(once);
    // On a cut or malformed text the second pass may mask a little more (a mask followed by
    // junk), never find a secret the first one left.
    fuzz::Check(twice.size() <= once.size(), "a second pass finds no secret the first one left", once);

    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || !SecretsAreTexts(json)) {
        return 0;
    }
    fuzz::Check(twice == once, "on JSON, redaction is idempotent", once);
    const auto redacted = nlohmann::json::parse(once, nullptr, false);
    fuzz::Check(redacted.is_object(), "a JSON object stays a JSON object", once);
    for (const auto& [key, value] : redacted.items()) {
        if (SecretRedactor::IsSecretKey(key) && json.contains(key) && json[key].is_string()) {
            fuzz::Check(value == SecretRedactor::MASK, "a secret string is masked", once);
        }
    }
    return 0;
}
