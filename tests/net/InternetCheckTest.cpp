/*
 * Drives the InternetCheck component through engine frames and records which of its two callbacks
 * runs. Each test points the address setting at a reachable or failing URL, starts checks, and
 * steps frames until the outcomes arrive. The tests also cover overlapping checks, absent
 * callbacks and a component destroyed in the middle of a check, counting the tasks and HTTP
 * requests left over.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "net/InternetCheck.h"
#include "platform/net/HttpGet.h"
#include "platform/scene/GameObject.h"
#include "support/EngineTest.h"
#include "support/ServerLinkHarness.h"

using namespace fivefold_test;

namespace {

// The internet check on its own object, with the development server (which answers an HTTPS
// GET of "/" with 200) standing in for the public site.
class InternetCheckTest : public fivefold_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        UseServer(_server);
        _object = &engine::GameObject::Create("InternetCheck");
        _object->AddComponent<InternetCheck>();
        // Gives the new component a frame before Instance is read. The tests then use Instance
        // without checking it again.
        Frames(1);
        ASSERT_NE(InternetCheck::Instance(), nullptr);
    }
    void TearDown() override {
        EngineTest::TearDown();
        // Drops the address override, so it does not reach the next test.
        engine::Settings::Reset();
    }

    void UseAddress(const std::string& p_url) {
        engine::Settings::Override(InternetCheck::URL_SETTING, p_url);
    }
    std::string ServerUrl(const std::string& p_path) const {
        return "https://127.0.0.1:" + std::to_string(_server.Port()) + p_path;
    }

    // Starts a check that records "<p_name>:ok" or "<p_name>:fail".
    void Check(const std::string& p_name) {
        InternetCheck::Instance()->InternetRequiredAction(
            E_CheckURI::Google, [this, p_name] { _outcomes.push_back(p_name + ":ok"); },
            [this, p_name] { _outcomes.push_back(p_name + ":fail"); });
    }

    fivefold_test::TestServer _server;
    // Belongs to the engine; the fixture only keeps its address so that a test can destroy it.
    engine::GameObject* _object = nullptr;
    std::vector<std::string> _outcomes;
};

TEST_F(InternetCheckTest, EachOutcomeRunsItsOwnCallbackOnce) {
    struct Case {
        std::string url;
        const char* outcome;
    };
    const Case cases[] = {
        {ServerUrl("/"), "check:ok"},
        {ServerUrl("/missing"), "check:fail"},  // 404
        {"https://127.0.0.1:1/", "check:fail"}, // refused
        {"http://127.0.0.1:1/", "check:fail"},  // not https
        {"", "check:fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        _outcomes.clear();
        UseAddress(c.url);
        EXPECT_EQ(InternetCheck::GetUri(E_CheckURI::Google), c.url);
        Check("check");
        EXPECT_TRUE(_outcomes.empty()); // never within the call
        ASSERT_TRUE(FramesUntil([this] { return !_outcomes.empty(); }));
        // Ten further frames give a wrongly repeated callback the chance to show up.
        Frames(10);
        EXPECT_EQ(_outcomes, std::vector<std::string>{c.outcome});
    }
}

TEST_F(InternetCheckTest, TwoChecksStartedTogetherBothComplete) {
    UseAddress(ServerUrl("/"));
    Check("first");
    // Changed while the first check is pending. The first must still end in ok, so it keeps the
    // address it was started with.
    UseAddress(ServerUrl("/missing"));
    Check("second");
    ASSERT_TRUE(FramesUntil([this] { return _outcomes.size() == 2; }));
    std::sort(_outcomes.begin(), _outcomes.end());
    EXPECT_EQ(_outcomes, (std::vector<std::string>{"first:ok", "second:fail"}));
}

TEST_F(InternetCheckTest, MissingCallbacksAreSkipped) {
    UseAddress(ServerUrl("/"));
    InternetCheck::Instance()->InternetRequiredAction(E_CheckURI::Google, nullptr, nullptr);
    UseAddress(ServerUrl("/missing"));
    InternetCheck::Instance()->InternetRequiredAction(E_CheckURI::Google, nullptr, nullptr);
    ASSERT_TRUE(FramesUntil([] { return engine::HttpGet::RunningCount() == 0; }));
    // The last request has ended, but its task may need a frame more to notice and finish.
    Frames(2);
    EXPECT_EQ(engine::Tasks::RunningCount(), 0u);
}

TEST_F(InternetCheckTest, ACheckEndsWithItsComponent) {
    // NOTE: a server that accepts and never answers, so the check cannot finish in the frame
    // that runs before the deferred destruction, however quick the machine.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    UseAddress("https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
    Check("gone");
    Frames(2);
    engine::GameObject::Destroy(*_object);
    // Destroy is deferred, so this frame carries it out; the instance and its task must be gone
    // afterwards.
    Frames(1);
    EXPECT_EQ(InternetCheck::Instance(), nullptr);
    EXPECT_EQ(engine::Tasks::RunningCount(), 0u);
    ASSERT_TRUE(FramesUntil([] { return engine::HttpGet::RunningCount() == 0; }));
    EXPECT_TRUE(_outcomes.empty());
    // Closed only now, because closing earlier would end the connection and let the request fail
    // by itself.
    close(silent);
}

} // namespace
