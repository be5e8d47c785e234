/*
 * Checks the development server's request protocol by feeding it text and comparing the JSON it
 * answers, with no network in between. Each protocol test gets a scratch folder for the user
 * database and a fixed secret, clock and request counter, so signatures are reproducible. Messages
 * are built by the game's own WssRequest or signed by hand, then go through Protocol::Handle with
 * a ConnectionState, which carries the login from one message to the next. A connection must log
 * in before a reload is answered on it. The last two tests start real servers to check their files
 * and port.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "DevCertificate.h"
#include "Protocol.h"
#include "UserStore.h"
#include "net/Encrypt.h"
#include "net/RequestAutoId.h"
#include "net/WssRequest.h"
#include "platform/io/Settings.h"
#include "platform/io/WallClock.h"
#include "support/ServerHarness.h"

using namespace fivefold_test;
using Tessory::Networking::WssRequest;

namespace {

using Json = nlohmann::json;

// Holds one protocol over one store. A test that needs a second client makes another
// ConnectionState and sends through the same protocol.
class DevServerProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Settings::Override(Tessory::Networking::Encrypt::SECRET_SETTING, TEST_SECRET);
        // Starts the ids over, so the first reload built in a test carries id 1 as the signed
        // vector does, whatever ran before.
        Tessory::Networking::RequestAutoId::Reset();
        // The envelope tests' clock: the first reload is their independently signed vector.
        using namespace std::chrono;
        // 05:08:09 plus the two-hour offset gives the local time 2024-03-05 07:08:09, the
        // request_time inside the signed vector. Another time or offset would change the signed
        // text and with it the expected signature.
        engine::WallClock::SetManual(sys_days{year{2024} / 3 / 5} + hours{5} + minutes{8} + seconds{9});
        engine::WallClock::SetLocalOffset(hours{2});
        Open();
    }
    void TearDown() override {
        // The clock and the settings are shared by the whole process, so both are put back for the
        // tests that follow.
        engine::WallClock::UseReal();
        engine::Settings::Reset();
    }

    // Doubles as a server restart: a second call builds both objects anew over the same database
    // file. The protocol goes first because it was built on a reference to the store, and the old
    // store is gone before the new one opens the file.
    void Open() {
        _protocol.reset();
        _store.reset();
        _store = std::make_unique<devserver::UserStore>(_dir.Path() / "users.sqlite3");
        _protocol = std::make_unique<devserver::Protocol>(*_store, TEST_SECRET, nullptr);
    }

    // An answer that is not JSON makes the parse throw, which fails the test. Where the exact text
    // matters, tests call Handle directly.
    Json Ask(const std::string& p_text, devserver::ConnectionState& p_connection) {
        const std::string answer = _protocol->Handle(p_text, p_connection);
        return Json::parse(answer);
    }

    // Registers a user; returns its id and token.
    std::pair<int, std::string> Register(devserver::ConnectionState& p_connection,
                                         const std::string& p_platform = "Linux 6.1") {
        const WssRequest request(E_WssEndPoint::user_register, {{"platform", p_platform},
                                                                {"device_id", "device"},
                                                                {"language", "fr"},
                                                                {"app_version", "0.1.0"}});
        const Json answer = Ask(request.requestMessage, p_connection);
        EXPECT_EQ(answer["response"], "user_register") << answer.dump();
        // The server sends request_id back as text, hence the conversion, while user_id below is
        // read as a number.
        EXPECT_EQ(answer["request_id"], std::to_string(request.requestId));
        return {answer["user_id"].get<int>(), answer["access_token"].get<std::string>()};
    }

    // Only builds the login message and leaves sending to the caller, so a test can pass a wrong
    // id or token. Logins are answered under the id -1, not a counted one.
    static std::string Auth(int p_userId, const std::string& p_token) {
        return WssRequest(E_WssEndPoint::user_auth,
                          {{"user_id", p_userId}, {"access_token", p_token}, {"app_version", "0.1.0"}})
            .requestMessage;
    }

    // Declared before the store and the protocol, so it is destroyed after them and the folder
    // outlasts the open database.
    ScratchFolder _dir;
    std::unique_ptr<devserver::UserStore> _store;
    std::unique_ptr<devserver::Protocol> _protocol;
};

// The id is text because the server answers with text even when the request gave a number: 7 comes
// back as "7".
Json ErrorAnswer(const std::string& p_id, const std::string& p_error) {
    return Json{{"response", "error"}, {"request_id", p_id}, {"error", p_error}};
}

// Builds a correctly signed envelope by hand, for shapes the game never sends.
std::string SignedByHand(std::string p_unsigned) {
    // The digest covers the unsigned text with its closing brace, followed by the secret. The
    // brace is then dropped and the signature added as the last key, so {"a":"b"} becomes
    // {"a":"b","request_signature":"..."}. The input must therefore end in its brace and hold at
    // least one key.
    const std::string signature = devserver::Protocol::Sha1Hex(p_unsigned + TEST_SECRET);
    p_unsigned.pop_back();
    return p_unsigned + R"(,"request_signature":")" + signature + "\"}";
}

} // namespace

TEST_F(DevServerProtocolTest, RefusesWhatIsNoSignedRequest) {
    const std::string good = WssRequest(E_WssEndPoint::user_reload).requestMessage;
    // The message ends in 40 hex digits, a quote and a brace, so the signature starts 42
    // characters before the end. The edits below rely on this layout.
    ASSERT_EQ(good.substr(good.size() - 42, 40), "c466973b5ac095c9b8cb80688845834b44c45af8");
    std::string tampered = good;
    // Offset 5 is the r of reload, giving user_Xeload under a signature made for the old text.
    tampered[tampered.find("user_reload") + 5] = 'X';
    std::string badDigit = good;
    // Changes the last signature digit, which sits just before the quote and the brace. The choice
    // between a and b ensures that the digit really differs.
    badDigit[badDigit.size() - 3] = badDigit[badDigit.size() - 3] == 'a' ? 'b' : 'a';
    std::string upperCase = good;
    // Covers exactly the 40 digits. The value stays the same in hex, so a refusal shows that the
    // signature is compared with case.
    for (std::size_t i = upperCase.size() - 42; i < upperCase.size() - 2; ++i) {
        upperCase[i] = static_cast<char>(std::toupper(upperCase[i]));
    }
    // The expected id shows how far the server got: "0" when the text gives no request object, the
    // request's own id otherwise. A bad signature is an authentication_failure, while a
    // well-signed request with an unknown name or absent keys is an invalid_value. 1e400 is too
    // large for a double, and the 10000 nested brackets check that depth alone does no harm.
    const struct {
        std::string text;
        Json expected;
    } cases[] = {
        {"", ErrorAnswer("0", "invalid_value")},
        {"not json", ErrorAnswer("0", "invalid_value")},
        {"[1,2,3]", ErrorAnswer("0", "invalid_value")},
        {R"("text")", ErrorAnswer("0", "invalid_value")},
        {"1e400", ErrorAnswer("0", "invalid_value")},
        {std::string(10000, '[') + std::string(10000, ']'), ErrorAnswer("0", "invalid_value")},
        {R"({"request":"user_reload","request_id":"5"})", ErrorAnswer("5", "authentication_failure")},
        {R"({"request":"user_reload","request_id":7,"request_signature":"x"})",
         ErrorAnswer("7", "authentication_failure")},
        {tampered, ErrorAnswer("1", "authentication_failure")},
        {badDigit, ErrorAnswer("1", "authentication_failure")},
        {upperCase, ErrorAnswer("1", "authentication_failure")},
        // Signed with the right secret, but naming nothing the server answers.
        {SignedByHand(R"({"request":"level_start","request_id":"9","request_time":"2024-01-01 00:00:00"})"),
         ErrorAnswer("9", "invalid_value")},
        {SignedByHand(R"({"request":"User_Reload","request_id":"9","request_time":"2024-01-01 00:00:00"})"),
         ErrorAnswer("9", "invalid_value")},
        {SignedByHand(R"({"request_id":"9","request_time":"2024-01-01 00:00:00"})"),
         ErrorAnswer("9", "invalid_value")},
        // A registration without its keys.
        {SignedByHand(R"({"request":"user_register","platform":"x","request_id":"3","request_time":"t"})"),
         ErrorAnswer("3", "invalid_value")},
    };
    for (const auto& c : cases) {
        // A fresh connection for each case, so no state carries over from the one before.
        devserver::ConnectionState connection;
        EXPECT_EQ(Ask(c.text, connection), c.expected) << c.text.substr(0, 120);
    }
}

TEST_F(DevServerProtocolTest, AcceptsTheIndependentlySignedVector) {
    // The message and signature computed with Python's hashlib for the envelope tests.
    const std::string message =
        R"({"request":"user_reload","request_id":"1","request_time":"2024-03-05 07:08:09",)"
        R"("request_signature":"c466973b5ac095c9b8cb80688845834b44c45af8"})";
    std::string signature;
    // Besides the verdict, the call hands the message's signature back through its second
    // argument.
    EXPECT_TRUE(_protocol->SignatureIsValid(message, signature));
    EXPECT_EQ(signature, "c466973b5ac095c9b8cb80688845834b44c45af8");
    devserver::UserStore otherStore(_dir.Path() / "other.sqlite3");
    // The same message under another secret must fail, which shows that the secret takes part in
    // the digest. The second store has its own file, apart from the fixture's database.
    devserver::Protocol otherSecret(otherStore, "another secret of 24 chr", nullptr);
    EXPECT_FALSE(otherSecret.SignatureIsValid(message, signature));
}

TEST_F(DevServerProtocolTest, RegisterAuthenticateReload) {
    devserver::ConnectionState connection;
    const auto [id, token] = Register(connection);
    // The database is new, so the first account gets id 1.
    EXPECT_EQ(id, 1);
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);

    // Registering does not log in.
    const WssRequest early(E_WssEndPoint::user_reload);
    EXPECT_EQ(Ask(early.requestMessage, connection),
              ErrorAnswer(std::to_string(early.requestId), "authentication_failure"));

    // Compares the raw text, which also fixes the key order and spacing that a parsed comparison
    // would ignore.
    EXPECT_EQ(_protocol->Handle(Auth(id, token), connection),
              R"({"response":"user_auth","request_id":"-1"})");
    const WssRequest reload(E_WssEndPoint::user_reload);
    const Json reloaded = Ask(reload.requestMessage, connection);
    EXPECT_EQ(reloaded["response"], "user_reload");
    EXPECT_EQ(reloaded["request_id"], std::to_string(reload.requestId));
    EXPECT_EQ(reloaded["user_id"], id);
    EXPECT_EQ(reloaded["platform"], "Linux 6.1");
    EXPECT_EQ(reloaded["language"], "fr");
    EXPECT_FALSE(reloaded.contains("access_token"));

    // The same request again, even on a new connection, is already answered.
    EXPECT_EQ(Ask(reload.requestMessage, connection),
              (Json{{"response", "already_processed"}, {"request_id", std::to_string(reload.requestId)}}));
    // The new connection has to log in for itself. The repeat is still recognised there, so the
    // memory of answered requests does not live in the ConnectionState.
    devserver::ConnectionState later;
    EXPECT_EQ(_protocol->Handle(Auth(id, token), later), R"({"response":"user_auth","request_id":"-1"})");
    EXPECT_EQ(Ask(reload.requestMessage, later)["response"], "already_processed");
    // A new request with a reused id (a new run of the game) is a new request.
    Tessory::Networking::RequestAutoId::Reset(reload.requestId);
    // Moves request_time from 07:08:09 to 07:08:14, which changes the text and its signature.
    // Without this step the message would equal the first reload and be answered
    // already_processed.
    engine::WallClock::Advance(std::chrono::seconds(5));
    const WssRequest sameId(E_WssEndPoint::user_reload);
    EXPECT_EQ(sameId.requestId, reload.requestId);
    EXPECT_EQ(Ask(sameId.requestMessage, later)["response"], "user_reload");
}

TEST_F(DevServerProtocolTest, AuthenticationFailures) {
    devserver::ConnectionState connection;
    const auto [id, token] = Register(connection);
    std::string wrongToken = token;
    wrongToken[0] = wrongToken[0] == 'a' ? 'b' : 'a';
    // In order: a wrong token, an empty one, another user's id, id 0, the id sent as text instead
    // of a number, and no token at all. They share one answer, so a client cannot tell which part
    // was wrong.
    const std::string cases[] = {
        Auth(id, wrongToken),
        Auth(id, ""),
        Auth(id + 1, token),
        Auth(0, token),
        SignedByHand(R"({"request":"user_auth","user_id":")" + std::to_string(id) + R"(","access_token":")" +
                     token + R"(","request_id":"-1","request_time":"t"})"),
        SignedByHand(R"({"request":"user_auth","user_id":)" + std::to_string(id) +
                     R"(,"request_id":"-1","request_time":"t"})"),
    };
    for (const auto& text : cases) {
        EXPECT_EQ(Ask(text, connection), ErrorAnswer("-1", "authentication_failure")) << text;
    }
    // A failed login also ends an earlier one on that connection.
    EXPECT_EQ(Ask(Auth(id, token), connection)["response"], "user_auth");
    EXPECT_EQ(Ask(Auth(id, wrongToken), connection)["response"], "error");
    // The reload is well signed, so its refusal comes from the lost login.
    EXPECT_EQ(Ask(WssRequest(E_WssEndPoint::user_reload).requestMessage, connection)["error"],
              "authentication_failure");
}

TEST_F(DevServerProtocolTest, TwoInstallationsGetTwoAccountsThatSurviveARestart) {
    devserver::ConnectionState first;
    devserver::ConnectionState second;
    // Quotes and SQL in the values are only data.
    const auto [idA, tokenA] = Register(first, "x'); DROP TABLE users; --");
    // Both registrations send the same device_id, yet each must get its own account and token.
    const auto [idB, tokenB] = Register(second);
    EXPECT_NE(idA, idB);
    EXPECT_NE(tokenA, tokenB);

    Open(); // the server restarts over the same database
    devserver::ConnectionState again;
    EXPECT_EQ(Ask(Auth(idA, tokenA), again)["response"], "user_auth");
    EXPECT_EQ(Ask(WssRequest(E_WssEndPoint::user_reload).requestMessage, again)["platform"],
              "x'); DROP TABLE users; --");
    // One account's token does not open the other.
    EXPECT_EQ(Ask(Auth(idB, tokenA), again)["error"], "authentication_failure");
    EXPECT_EQ(Ask(Auth(idB, tokenB), again)["response"], "user_auth");

    // Tokens are kept only as digests.
    _protocol.reset();
    _store.reset();
    std::ifstream file(_dir.Path() / "users.sqlite3", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(tokenA), std::string::npos);
    // Finding the digest also proves that the file was really read; an empty read would pass the
    // check above on its own.
    EXPECT_NE(bytes.find(devserver::Protocol::Sha256Hex(tokenA)), std::string::npos);
}

TEST(DevServerFiles, CertificateKeyAndFolderAreMadeOnceWithTightRights) {
    ScratchFolder dir;
    const auto data = dir.Path() / "server";
    std::string firstCertificate;
    {
        // The inner scope stops this server before a second one starts on the same folder.
        TestServer server({}, {}, data);
        EXPECT_EQ(server.CaFile(), data / "ca.pem");
        std::ifstream file(server.CaFile());
        firstCertificate.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        EXPECT_NE(firstCertificate.find("BEGIN CERTIFICATE"), std::string::npos);
    }
    struct stat info {};
    ASSERT_EQ(::stat((data / "key.pem").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(data.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((data / "users.sqlite3").c_str(), &info), 0);
    // Only the group and other bits are tested here, so the owner's bits may vary.
    EXPECT_EQ(info.st_mode & 0077, 0u);
    EXPECT_FALSE(std::filesystem::exists(data / "key.pem.tmp"));

    // A second run keeps the pair, so the game's trust stays valid.
    TestServer again({}, {}, data);
    std::ifstream file(again.CaFile());
    const std::string secondCertificate((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
    // A newly made certificate would have a different text, so equality means the first one was
    // reused.
    EXPECT_EQ(secondCertificate, firstCertificate);
}

TEST(DevServerFiles, TakenPortIsAClearError) {
    TestServer first;
    ScratchFolder dir;
    devserver::DevServerOptions options;
    options.port = first.Port();
    // A folder of its own leaves the port as the only thing the two servers share.
    options.dataDir = dir.Path();
    options.secret = TEST_SECRET;
    devserver::DevServer second(options);
    try {
        // The port must be refused here and not in the constructor, which stands outside the try
        // block and would fail the test by throwing.
        second.Start();
        FAIL() << "a second server listened on the same port";
    } catch (const std::runtime_error& p_error) {
        EXPECT_NE(
            std::string(p_error.what()).find("cannot listen on 127.0.0.1:" + std::to_string(first.Port())),
            std::string::npos)
            << p_error.what();
    }
}
