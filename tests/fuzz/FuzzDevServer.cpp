// The development server's request handler, without the network. Property: every request,
// however formed, gets one JSON object as its answer.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "Protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t p_size) {
    static devserver::UserStore store(fuzz::Scratch() / "users.sqlite");
    static devserver::Protocol protocol(store, "fuzz-signing-secret-0024", [](const std::string&) {});
    devserver::ConnectionState connection;
    const std::string answer = protocol.Handle(std::string(fuzz::Text(p_data, p_size)), connection);
    fuzz::Check(nlohmann::json::parse(answer, nullptr, false).is_object(), "the answer is a JSON object",
                answer);
    return 0;
}
