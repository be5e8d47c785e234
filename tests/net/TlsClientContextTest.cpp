/*
 * Checks which key exchange group a context from NewTlsClientContext settles on with a live
 * TestServer. The helper makes a fresh connection for each check and returns the group as an
 * OpenSSL NID, which the test compares with the one it expects.
 */
#include <gtest/gtest.h>

#include <openssl/obj_mac.h>
#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>

#include "platform/net/TlsClientContext.h"
#include "support/ServerHarness.h"

namespace {

using fivefold_test::TestServer;
namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = asio::ip::tcp;

// The group the handshake settled on, or 0 when it failed.
int NegotiatedGroup(ssl::context& p_context, std::uint16_t p_port) {
    asio::io_context io;
    ssl::stream<tcp::socket> stream(io, p_context);
    stream.set_verify_callback(ssl::host_name_verification("127.0.0.1"));
    stream.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), p_port));
    boost::system::error_code ec;
    stream.handshake(ssl::stream_base::client, ec);
    if (ec) {
        // ADD_FAILURE does not leave the function, so the 0 still reaches the caller, whose
        // comparison with a real NID then fails too.
        ADD_FAILURE() << "handshake: " << ec.message();
        return 0;
    }
    return static_cast<int>(SSL_get_negotiated_group(stream.native_handle()));
}

TEST(TlsClientContext, TheGameAndItsServerAgreeOnX25519AndOlderPeersStillConnect) {
    TestServer server;
    std::string error;
    const auto game = engine::NewTlsClientContext(server.CaFile().string(), error);
    ASSERT_NE(game, nullptr) << error;
    // Whatever the system's TLS settings put first.
    EXPECT_EQ(NegotiatedGroup(*game, server.Port()), NID_X25519);

    // A peer that offers only P-256 or P-384 is still served.
    for (const auto& [groups, nid] :
         {std::pair{"P-384", NID_secp384r1}, std::pair{"P-256", NID_X9_62_prime256v1}}) {
        const auto peer = engine::NewTlsClientContext(server.CaFile().string(), error);
        ASSERT_NE(peer, nullptr) << error;
        // With a single group on offer, the handshake can succeed only if the server supports that
        // group. The call returns 1 on success.
        ASSERT_EQ(SSL_CTX_set1_groups_list(peer->native_handle(), groups), 1);
        EXPECT_EQ(NegotiatedGroup(*peer, server.Port()), nid) << groups;
    }
}

} // namespace
