// The game server for browsers: the Origin check of the WebSocket upgrade, and the browser
// build's files served on the same port.
#include <fstream>
#include <stdexcept>

#include "ServerTestSupport.h"
#include "WebFiles.h"

using namespace server_test;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The tests look at the status of the answer and not at the accept value derived from this key, so
// one fixed key serves for each request built here.
constexpr const char* KEY = "dGhlIHNhbXBsZSBub25jZQ==";

// Builds the upgrade request by hand, so that a test can pair any Host with any Origin and read
// the status of a refusal as a plain HTTP answer.
http::request<http::empty_body> Upgrade(const std::string& p_host, const std::string& p_origin) {
    http::request<http::empty_body> request(http::verb::get, "/", 11);
    request.set(http::field::host, p_host);
    request.set(http::field::upgrade, "websocket");
    request.set(http::field::connection, "Upgrade");
    request.set(http::field::sec_websocket_version, "13");
    request.set(http::field::sec_websocket_key, KEY);
    // An empty origin leaves the header out altogether, as a client that is not a web page does;
    // this is not the same as sending an empty Origin.
    if (!p_origin.empty()) {
        request.set(http::field::origin, p_origin);
    }
    return request;
}

// Opens a connection of its own for each call, because after a 101 the connection no longer speaks
// HTTP. No answer at all becomes 0, which matches neither 101 nor 403 and so fails the caller's
// comparison.
int UpgradeStatus(const TestServer& p_server, const std::string& p_host, const std::string& p_origin) {
    Client client(p_server.Port(), p_server.CaFile().string());
    const auto answer = client.Fetch(Upgrade(p_host, p_origin));
    return answer ? static_cast<int>(answer->result_int()) : 0;
}

// Looks through the log once, line by line, without waiting: the text must lie within a single
// line and must already be logged when this is called.
bool Logged(const TestServer& p_server, const std::string& p_text) {
    for (const auto& line : p_server.Log()) {
        if (line.find(p_text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(OriginTest, OriginsAreComparedAsBrowsersSendThem) {
    // The list is split at the comma, the blank after it is dropped, and the order is kept.
    const std::vector<std::string> allowed =
        devserver::ParseOrigins("https://game.example.org, http://localhost:8080");
    EXPECT_EQ(allowed, (std::vector<std::string>{"https://game.example.org", "http://localhost:8080"}));
    struct Case {
        const char* origin;
        const char* host;
        bool servesPage;
        bool allowed;
    };
    const Case cases[] = {
        {"https://game.example.org", "game.example.org", false, true},
        {"HTTPS://Game.Example.ORG", "", false, true},
        {"https://game.example.org:443", "", false, true},
        {"http://localhost:8080", "", false, true},
        {"https://localhost:8080", "", false, false}, // another scheme is another origin
        {"http://game.example.org", "", false, false},
        {"https://game.example.org.evil.example", "", false, false},
        {"https://evil.example", "game.example.org", true, false},
        {"null", "", false, false},
        {"", "", false, false},
        // Serving the page: its own origin, as the browser reached the server.
        {"https://127.0.0.1:8443", "127.0.0.1:8443", true, true},
        {"https://127.0.0.1:8443", "127.0.0.1:8443", false, false},
        {"https://play.example.org", "play.example.org:443", true, true},
        {"https://[::1]:8443", "[::1]:8443", true, true},
        {"http://127.0.0.1:8443", "127.0.0.1:8443", true, false},
        {"https://127.0.0.1:9000", "127.0.0.1:8443", true, false},
        {"https://localhost:8443", "127.0.0.1:8443", true, false},
        {"https://127.0.0.1:8443", "", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(devserver::OriginAllowed(c.origin, c.host, allowed, c.servesPage), c.allowed)
            << c.origin << " on " << c.host << (c.servesPage ? " serving the page" : "");
    }
    // Each text is parsed alone, so each must throw for its own reason: no scheme, a path, a
    // scheme other than http or https, no host, a port outside 1 to 65535, a user name, or a port
    // that is not a number.
    for (const char* bad : {"game.example.org", "https://game.example.org/play", "ftp://game.example.org",
                            "https://", "https://game.example.org:0", "https://game.example.org:70000",
                            "https://user@game.example.org", "https://game.example.org:84x3", "null"}) {
        EXPECT_THROW(devserver::ParseOrigins(bad), std::invalid_argument) << bad;
    }
}

TEST(OriginTest, ContentTypesCachingAndAcceptEncoding) {
    // An empty type marks a file that is not to be served: the WebRoot tests below expect 404 for
    // CMakeCache.txt and for app.js.gz. "icon.PNG" shows that the case of the extension does not
    // matter.
    const std::pair<const char*, const char*> types[] = {
        {"index.html", "text/html; charset=utf-8"},
        {"fivefold.js", "text/javascript; charset=utf-8"},
        {"fivefold.wasm", "application/wasm"},
        {"fivefold.data", "application/octet-stream"},
        {"manifest.json", "application/json"},
        {"app.webmanifest", "application/manifest+json"},
        {"icon.PNG", "image/png"},
        {"logo.svg", "image/svg+xml"},
        {"CMakeCache.txt", ""},
        {"libgame.a", ""},
        {"fivefold.wasm.gz", ""},
        {"build.ninja", ""},
    };
    for (const auto& [name, type] : types) {
        EXPECT_EQ(devserver::ContentTypeFor(name), type) << name;
    }
    // A weight of zero is a refusal however many decimals it has, and "gzip;q=0" wins over a "*"
    // in the same header, which would otherwise accept gzip.
    const std::pair<const char*, bool> encodings[] = {
        {"gzip, deflate, br", true},
        {"br;q=1.0, GZIP;q=0.5", true},
        {"x-gzip", true},
        {"*", true},
        {"", false},
        {"br, deflate", false},
        {"gzip;q=0", false},
        {"gzip; q=0.000", false},
        {"*, gzip;q=0", false},
        {"identity", false},
    };
    for (const auto& [value, gzip] : encodings) {
        EXPECT_EQ(devserver::AcceptsGzip(value), gzip) << value;
    }
    const std::string forever = "public, max-age=31536000, immutable";
    // Only a name with a hash in it may be kept for a year, since its content never changes under
    // that name. The hash has to follow a dot or a dash and be long enough: "3f9a0c1d" with 8 hex
    // digits counts, "1234567" with 7 does not, and "deadbeef.js" is a plain name although it
    // consists of hex digits.
    const std::pair<const char*, std::string> caching[] = {
        {"index.html", "no-cache"},         {"sw.js", "no-cache"},
        {"fivefold.wasm", "no-cache"},      {"app.3f9a0c1d.wasm", forever},
        {"chunk-0123abcd4567.js", forever}, {"deadbeef.js", "no-cache"},
        {"a.1234567.js", "no-cache"},
    };
    for (const auto& [name, cache] : caching) {
        EXPECT_EQ(devserver::CacheControlFor(name), cache) << name;
    }
}

// Adds nothing to SignedTest; it gives these tests a suite name of their own while the base's
// set-up still runs.
class OriginCheck : public SignedTest {};

TEST_F(OriginCheck, AnUpgradeFromAPageOfAnotherOriginIsRefused) {
    TestServer server([](devserver::DevServerOptions& p_options) {
        // Written with capitals and a closing slash on purpose. Browsers send the origin in lower
        // case without the slash, so the 101 below needs the configured text to be normalised
        // before it is compared.
        p_options.allowedOrigins = {"https://Game.Example.org/"};
    });
    // The port is known only once the server runs, so the Host text is put together here.
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    EXPECT_EQ(UpgradeStatus(server, host, "https://game.example.org"), 101);
    EXPECT_EQ(UpgradeStatus(server, host, "https://evil.example"), 403);
    EXPECT_TRUE(Logged(server,
                       "[DevServer] refused a WebSocket upgrade from origin https://evil.example: not an "
                       "allowed origin"));
    // Not serving the page, the server's own origin is no exception.
    EXPECT_EQ(UpgradeStatus(server, host, "https://" + host), 403);
    // Two refusals so far, the foreign page and the server's own origin; the accepted upgrade adds
    // nothing.
    EXPECT_EQ(server->Snapshot().originsRefused, 2);
    // Refused origins have a counter of their own: the line must still show 0 failed handshakes
    // after two refusals.
    server->LogCounters();
    EXPECT_TRUE(Logged(server, "failed handshakes 0, refused origins 2;"));

    // The game sends no Origin: it connects and plays as before.
    Client game(server.Port(), server.CaFile().string());
    EXPECT_EQ(game.Open().Ask(Register())["response"], "user_register");
}

// Compares two servers without a list of origins: one with no web root, and one whose web root
// makes its own origin acceptable.
TEST_F(OriginCheck, NoListRefusesEveryPageUnlessTheServerServesItself) {
    ScratchFolder root;
    TestServer plain([](devserver::DevServerOptions&) {});
    const std::string plainHost = "127.0.0.1:" + std::to_string(plain.Port());
    EXPECT_EQ(UpgradeStatus(plain, plainHost, "https://" + plainHost), 403);
    EXPECT_EQ(UpgradeStatus(plain, plainHost, ""), 101);

    // The folder is empty; setting webRoot is enough for the server to count as serving the page.
    TestServer serving([&](devserver::DevServerOptions& p_options) { p_options.webRoot = root.Path(); });
    const std::string host = "127.0.0.1:" + std::to_string(serving.Port());
    EXPECT_EQ(UpgradeStatus(serving, host, "https://" + host), 101);
    EXPECT_EQ(UpgradeStatus(serving, host, "https://localhost:" + std::to_string(serving.Port())), 403);
    EXPECT_EQ(UpgradeStatus(serving, host, "http://" + host), 403);
    EXPECT_EQ(serving->Snapshot().originsRefused, 2);
}

TEST(OriginCheckSettings, ABadOriginOrWebRootStopsTheStart) {
    const std::function<void(devserver::DevServerOptions&)> bad[] = {
        [](devserver::DevServerOptions& p_options) { p_options.allowedOrigins = {"game.example.org"}; },
        [](devserver::DevServerOptions& p_options) { p_options.webRoot = "/nonexistent/web"; },
    };
    for (const auto& tune : bad) {
        // std::invalid_argument, which ParseOrigins throws, is not a std::runtime_error. A bad
        // origin therefore has to leave the start as a runtime_error, or this check fails.
        EXPECT_THROW(TestServer server(tune), std::runtime_error);
    }
}

// A web root with the page's kinds of file, a .gz sibling, and what must never be served.
class WebRoot : public SignedTest {
protected:
    void SetUp() override {
        SignedTest::SetUp();
        // Makes both folders at once. Write does not create folders, so this has to come before
        // the first file.
        fs::create_directories(_root / "web" / "sub");
        Write("web/index.html", "<!doctype html><title>page</title>");
        Write("web/sub/index.html", "<p>sub");
        Write("web/app.js", "console.log('plain');");
        // Not real gzip data: the server is expected to send the sibling's bytes as they are, so a
        // readable text shows which of the two files was sent.
        Write("web/app.js.gz", "gzip bytes of app.js");
        // The length is given because the bytes begin with a zero, at which a plain C string would
        // end and leave the file empty.
        Write("web/game.wasm", std::string("\0asm\1\0\0\0", 8));
        Write("web/game.data", "data");
        Write("web/manifest.webmanifest", "{}");
        Write("web/icon.png", "\x89PNG");
        Write("web/logo.svg", "<svg/>");
        Write("web/app.3f9a0c1d.js", "hashed");
        Write("web/.secret.js", "dotfile");
        Write("web/sub/.hidden.html", "dotfile");
        Write("web/CMakeCache.txt", "build file");
        Write("outside.js", "outside the root");
        // A link is judged by the file it leads to: escape.js leaves the root and dotlink.js
        // reaches a dotfile, so both must give 404, while alias.js leads to an ordinary file and
        // is served.
        fs::create_symlink(_root / "outside.js", _root / "web" / "escape.js");
        fs::create_symlink(_root / "web" / ".secret.js", _root / "web" / "dotlink.js");
        fs::create_symlink(_root / "web" / "app.js", _root / "web" / "alias.js");
        // A sibling left by an older build is not this file's.
        Write("web/old.js", "new bytes");
        Write("web/old.js.gz", "gzip of the old bytes");
        // The time is set by hand because two files written one after the other may carry nearly
        // the same time, with the .gz as the newer one.
        fs::last_write_time(_root / "web" / "old.js.gz",
                            fs::last_write_time(_root / "web" / "old.js") - std::chrono::hours(1));
        // Started last, since a web root that does not exist stops the start.
        _server = std::make_unique<TestServer>(
            [this](devserver::DevServerOptions& p_options) { p_options.webRoot = _root / "web"; });
    }

    // Names are relative to _root and not to the web folder, which lets outside.js lie beside it.
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the next step.
    void Write(const std::string& p_name, const std::string& p_bytes) {
        std::ofstream(_root / p_name, std::ios::binary) << p_bytes;
    }

    // Puts the target into the request unaltered, so that paths such as "/../outside.js" are left
    // for the server to judge. Each call uses a new connection, and an empty p_acceptEncoding
    // leaves that header out.
    std::optional<http::response<http::string_body>> Get(const std::string& p_target,
                                                         const std::string& p_acceptEncoding = "",
                                                         http::verb p_method = http::verb::get) {
        http::request<http::empty_body> request(p_method, p_target, 11);
        request.set(http::field::host, "127.0.0.1:" + std::to_string(_server->Port()));
        if (!p_acceptEncoding.empty()) {
            request.set(http::field::accept_encoding, p_acceptEncoding);
        }
        return Client(_server->Port(), _server->CaFile().string()).Fetch(request);
    }

    // Declared before _server and so destroyed after it: the server goes before the folder it
    // serves.
    ScratchFolder _root;
    // A pointer, because the server can be built only after SetUp has written the files.
    std::unique_ptr<TestServer> _server;
};

TEST_F(WebRoot, FilesWithTheirTypesAndTheirGzipSiblings) {
    struct Case {
        const char* target;
        const char* acceptEncoding;
        const char* type;
        const char* encoding;
        // A std::string and not a C string like the other fields, since the body of game.wasm
        // contains zero bytes.
        std::string body;
    };
    // Query and fragment are dropped before the file is looked up, and "%61" is decoded to "a".
    // Accepting gzip changes nothing where no usable sibling exists, as for "/" and for old.js,
    // whose .gz is older than the file. No server.json is in the folder: the server makes that
    // answer itself.
    const Case cases[] = {
        {"/", "gzip", "text/html; charset=utf-8", "", "<!doctype html><title>page</title>"},
        {"/index.html?v=2#top", "", "text/html; charset=utf-8", "", "<!doctype html><title>page</title>"},
        {"/sub/", "", "text/html; charset=utf-8", "", "<p>sub"},
        {"/app.js", "gzip, deflate, br", "text/javascript; charset=utf-8", "gzip", "gzip bytes of app.js"},
        {"/app.js", "", "text/javascript; charset=utf-8", "", "console.log('plain');"},
        {"/app.js", "br, gzip;q=0", "text/javascript; charset=utf-8", "", "console.log('plain');"},
        {"/%61pp.js", "", "text/javascript; charset=utf-8", "", "console.log('plain');"},
        {"/alias.js", "", "text/javascript; charset=utf-8", "", "console.log('plain');"},
        {"/old.js", "gzip", "text/javascript; charset=utf-8", "", "new bytes"},
        {"/game.wasm", "", "application/wasm", "", std::string("\0asm\1\0\0\0", 8)},
        {"/game.data", "", "application/octet-stream", "", "data"},
        {"/manifest.webmanifest", "", "application/manifest+json", "", "{}"},
        {"/icon.png", "", "image/png", "", "\x89PNG"},
        {"/logo.svg", "", "image/svg+xml", "", "<svg/>"},
        {"/server.json", "", "application/json", "",
         "{\"server\":\"fivefold-devserver\",\"webSocket\":\"same-origin\"}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " accepting \"" + c.acceptEncoding + "\"");
        const auto answer = Get(c.target, c.acceptEncoding);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->result_int(), 200u);
        EXPECT_EQ((*answer)[http::field::content_type], c.type);
        EXPECT_EQ((*answer)[http::field::content_encoding], c.encoding);
        EXPECT_EQ(answer->body(), c.body);
        EXPECT_EQ((*answer)["X-Content-Type-Options"], "nosniff");
    }
    // Whoever caches the answer keeps both forms apart.
    EXPECT_EQ((*Get("/app.js"))[http::field::vary], "Accept-Encoding");
    // Without a .gz sibling there is just one form, so no Vary is sent; reading a missing header
    // gives an empty text.
    EXPECT_EQ((*Get("/game.wasm"))[http::field::vary], "");
}

TEST_F(WebRoot, UnsafePathsAndEverythingElseAreNotFound) {
    // Dot segments are refused and not resolved, even where the result would lie inside the root,
    // as with "/./index.html". Escapes count as what they decode to, so "%2e%2e" is ".." and "%2f"
    // is a slash. A folder without its closing slash is not redirected, and app.js.gz is reached
    // only through app.js.
    for (const char* target : {"/../outside.js",
                               "/%2e%2e/outside.js",
                               "/sub/..%2f..%2foutside.js",
                               "/sub/%2E%2E/index.html",
                               "/./index.html",
                               "/.secret.js",
                               "/sub/.hidden.html",
                               "/escape.js",
                               "/dotlink.js",
                               "/missing.js",
                               "/sub",
                               "//index.html",
                               "/index.html%00.js",
                               "/sub\\index.html",
                               "/app.js%",
                               "/app.js%zz",
                               "/CMakeCache.txt",
                               "/app.js.gz",
                               "index.html",
                               "/%2fetc/passwd"}) {
        const auto answer = Get(target);
        ASSERT_TRUE(answer) << target;
        EXPECT_EQ(answer->result_int(), 404u) << target;
        // The same body for all of them, so the answer does not tell a forbidden file from a
        // missing one.
        EXPECT_EQ(answer->body(), "not found\n") << target;
    }
    const auto post = Get("/index.html", "", http::verb::post);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->result_int(), 405u);
    EXPECT_EQ((*post)[http::field::allow], "GET, HEAD");
    // The load balancer's question is still answered beside the files.
    EXPECT_EQ(Client(_server->Port(), _server->CaFile().string()).Get("/health"),
              (std::pair<int, std::string>{200, "ok\n"}));
}

TEST_F(WebRoot, CachingHeadAndRevalidation) {
    EXPECT_EQ((*Get("/"))[http::field::cache_control], "no-cache");
    EXPECT_EQ((*Get("/app.3f9a0c1d.js"))[http::field::cache_control], "public, max-age=31536000, immutable");
    EXPECT_EQ((*Get("/server.json"))[http::field::cache_control], "no-store");

    // HEAD must give the headers of a GET: the length is the 8 bytes of game.wasm although no body
    // follows.
    const auto head = Get("/game.wasm", "", http::verb::head);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->result_int(), 200u);
    EXPECT_EQ((*head)[http::field::content_length], "8");
    EXPECT_EQ((*head)[http::field::content_type], "application/wasm");
    EXPECT_TRUE(head->body().empty());

    // The same page's files on one kept-alive connection; an unchanged file answers 304.
    Client browser(_server->Port(), _server->CaFile().string());
    // One request object is reused for all three fetches, so that between them just the header
    // under test changes.
    http::request<http::empty_body> request(http::verb::get, "/app.js", 11);
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::accept_encoding, "gzip");
    const auto first = browser.Fetch(request);
    ASSERT_TRUE(first);
    const std::string etag(first->at(http::field::etag));
    EXPECT_FALSE(etag.empty());
    request.set(http::field::if_none_match, etag);
    const auto again = browser.Fetch(request);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->result_int(), 304u);
    EXPECT_TRUE(again->body().empty());
    // The plain form has a tag of its own.
    request.erase(http::field::accept_encoding);
    // If-None-Match still holds the tag of the gzip form. If both forms shared a tag, the server
    // would answer 304 here and the browser would keep the compressed bytes for a plain request.
    const auto plain = browser.Fetch(request);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->result_int(), 200u);
    EXPECT_EQ(plain->body(), "console.log('plain');");
    EXPECT_NE((*plain)[http::field::etag], etag);
    // A kept-alive connection that the browser lets go is no failed handshake.
    EXPECT_EQ((*_server)->Snapshot().handshakesFailed, 0);
}

TEST_F(WebRoot, ABigFileArrivesWhole) {
    // 5 << 20 is 5,242,880 bytes.
    std::string big(5 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        // Varies the bytes from one place to the next, starting 0, 187, 119, so that a piece that
        // is lost or out of place is likely to show, which a file of equal bytes would hide. The
        // cast keeps the low 8 bits of the shifted product.
        big[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    // Written while the server is already running, so a file added after the start has to be found
    // too.
    Write("web/big.data", big);
    const auto answer = Get("/big.data");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result_int(), 200u);
    // Compared with == inside EXPECT_TRUE so that a failure prints the two sizes and not megabytes
    // of content.
    EXPECT_TRUE(answer->body() == big) << answer->body().size() << " bytes of " << big.size();
}

} // namespace
