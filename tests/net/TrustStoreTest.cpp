#include "platform/net/TrustStore.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// A network thread that sets up its trust store while the window's first frame is still
// being drawn waits for it; the release lets it go on at once.
TEST(TrustStore, WaitsWhileHeldAndGoesOnWhenReleased) {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    ASSERT_NE(context, nullptr);
    engine::TrustStore::Hold();
    std::atomic<bool> done{false};
    bool ok = false;
    std::string error;
    std::thread network([&] {
        ok = engine::TrustStore::UseSystem(context, error);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done.load()) << "set up while held";
    engine::TrustStore::Release();
    network.join();
    EXPECT_TRUE(ok) << error;
    SSL_CTX_free(context);
}

} // namespace
