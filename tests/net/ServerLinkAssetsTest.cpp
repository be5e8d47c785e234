/*
 * Checks how the request queue and the user account are written to disk and read back, with no
 * server and no running game. The tests change an asset through its own methods, then look at the
 * raw file text or load a second object through DataManager::LoadFromFile and compare the two. The
 * fixture gives each test a scratch data folder, the secret setting and a restarted id counter, so
 * the ids in the files are predictable.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "assets/DataManager.h"
#include "net/OfflineRequestsQueueSO.h"
#include "net/RequestAutoId.h"
#include "net/UserDataSO.h"
#include "net/WssRequest.h"
#include "platform/io/FileIO.h"
#include "platform/io/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ServerLinkHarness.h"

using namespace fivefold_test;
using Tessory::Data::DataManager;
using Tessory::Data::OfflineRequestsQueueSO;
using Tessory::Data::UserDataSO;
using Tessory::Networking::RequestAutoId;
using Tessory::Networking::WssRequest;

namespace {

// The two saved assets of the server link, written and read through the data manager's file
// operations in a scratch data folder.
class ServerLinkAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Settings::Override(Tessory::Networking::Encrypt::SECRET_SETTING, fivefold_test::TEST_SECRET);
        // The id counter is shared by the whole process. Without this reset the first request of a
        // test would continue the ids of the test before it.
        RequestAutoId::Reset();
    }
    void TearDown() override { engine::Settings::Reset(); }

    static std::string QueueText() { return engine::FileIO::ReadAll(SaveFile("OfflineRequestsQueueSO")); }
    static void WriteQueueText(const std::string& p_text) {
        engine::FileIO::WriteAtomic(SaveFile("OfflineRequestsQueueSO"), p_text, true);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the folder is there
    // for the whole test.
    fivefold_test::ScratchFolder _data{true};
};

TEST_F(ServerLinkAssetsTest, TheQueueFileHoldsEveryRequestInItsFormatAndComesBackInOrder) {
    OfflineRequestsQueueSO queue;
    std::vector<std::string> texts;
    for (int i = 0; i < 3; ++i) {
        queue.QueueRequest(WssRequest(E_WssEndPoint::user_reload));
        texts.push_back(QueueText()); // written at every addition
    }
    EXPECT_EQ(nlohmann::json::parse(texts[0])["requestList"].size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(texts[1])["requestList"].size(), 2u);

    const auto& first = queue.requestList[0];
    std::string escaped;
    // The message is itself JSON text, so it has to be escaped before it can stand as a string
    // inside the file.
    WssRequest::AppendJsonString(escaped, first.requestMessage);
    const std::string firstEntry = R"({"requestList":[{"requestEndPoint":3,"requestId":1,"requestMessage":)" +
                                   escaped + R"(,"isProcessed":false},)";
    // Raw text is compared rather than parsed JSON, which also fixes the key order and the lack of
    // spaces. The prefix ends in a comma, so a second entry must follow directly.
    EXPECT_EQ(texts[2].substr(0, firstEntry.size()), firstEntry);

    OfflineRequestsQueueSO reloaded;
    ASSERT_TRUE(DataManager::LoadFromFile(reloaded));
    ASSERT_EQ(reloaded.requestList.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reloaded.requestList[i].requestId, static_cast<int>(i) + 1);
        EXPECT_EQ(reloaded.requestList[i].requestEndPoint, E_WssEndPoint::user_reload);
        EXPECT_EQ(reloaded.requestList[i].requestMessage, queue.requestList[i].requestMessage);
        EXPECT_FALSE(reloaded.requestList[i].isProcessed);
    }
}

TEST_F(ServerLinkAssetsTest, AnswersMarkTheFirstEntryOfTheirIdAndAlwaysRewriteTheFile) {
    OfflineRequestsQueueSO queue;
    // The next request takes id 5. With the same reset before the second one, the list holds the
    // ids 5, 5 and 6.
    RequestAutoId::Reset(5);
    queue.QueueRequest(WssRequest(E_WssEndPoint::user_reload));
    RequestAutoId::Reset(5); // an id queued again by a later run
    queue.QueueRequest(WssRequest(E_WssEndPoint::user_reload));
    queue.QueueRequest(WssRequest(E_WssEndPoint::user_reload));

    queue.ProcessRequest(5);
    // The cached index is the position of the entry that was found. The second entry with id 5
    // stays open.
    EXPECT_EQ(queue.CachedRequestIndex(), 0);
    EXPECT_TRUE(queue.requestList[0].isProcessed);
    EXPECT_FALSE(queue.requestList[1].isProcessed);
    EXPECT_NE(QueueText().find(R"("isProcessed":true)"), std::string::npos);

    // With the file gone, its return after the next call proves that even an answer matching no
    // entry writes the queue. The index is then -1.
    std::filesystem::remove(SaveFile("OfflineRequestsQueueSO"));
    queue.ProcessRequest(99);
    EXPECT_EQ(queue.CachedRequestIndex(), -1);
    EXPECT_TRUE(std::filesystem::exists(SaveFile("OfflineRequestsQueueSO")));

    // Clearing keeps the others in order and leaves the file for the next change.
    queue.ProcessRequest(6);
    // Id 6 was the third entry, so the first and third are now processed and clearing leaves only
    // the second, with id 5.
    const std::string before = QueueText();
    queue.ClearProcessedRequests();
    ASSERT_EQ(queue.requestList.size(), 1u);
    EXPECT_EQ(queue.requestList[0].requestId, 5);
    // Clearing works in memory only. The file still lists three entries until the next
    // QueueRequest writes the remaining one and the new one.
    EXPECT_EQ(QueueText(), before);
    queue.QueueRequest(WssRequest(E_WssEndPoint::user_reload));
    EXPECT_EQ(nlohmann::json::parse(QueueText())["requestList"].size(), 2u);

    queue.DeleteData();
    EXPECT_TRUE(queue.requestList.empty());
    // A deleted queue has index 0 again, not the -1 of a failed lookup.
    EXPECT_EQ(queue.CachedRequestIndex(), 0);
    EXPECT_FALSE(std::filesystem::exists(SaveFile("OfflineRequestsQueueSO")));
}

TEST_F(ServerLinkAssetsTest, QueueFilesOfOtherShapesLoadWhatTheyCanOrAreMovedAside) {
    struct Case {
        const char* text;
        bool loads;
        std::size_t entries;
    };
    // Missing fields, unknown extra fields and an end point number outside the enum are accepted.
    // A wrong type, broken JSON or an id of 4294967296, which is 2^32 and too large for a 32-bit
    // int, rejects the whole file.
    const Case cases[] = {
        {R"({})", true, 0},
        {R"({"requestList":[]})", true, 0},
        {R"({"requestList":[{"requestId":4}]})", true, 1},
        {R"({"requestList":[{"requestEndPoint":500,"requestId":4,"requestMessage":"x","isProcessed":false}]})",
         true, 1},
        {R"({"requestList":[{"requestEndPoint":3,"requestId":4,"requestMessage":"x","isProcessed":false,"extra":1}]})",
         true, 1},
        {R"({"requestList":{}})", false, 0},
        {R"({"requestList":[{"requestId":"4"}]})", false, 0},
        {R"({"requestList":[{"isProcessed":1}]})", false, 0},
        {R"({"requestList":[{"requestId":4294967296}]})", false, 0},
        {R"({"requestList":[)", false, 0},
        {R"([])", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::LogCapture log;
        WriteQueueText(c.text);
        OfflineRequestsQueueSO queue;
        queue.requestList.emplace_back(); // a reset asset is empty; this shows what a load replaces
        EXPECT_EQ(DataManager::LoadFromFile(queue), c.loads);
        if (c.loads) {
            // The text {} names no requestList, so the placeholder entry survives and the size is
            // 1. An empty requestList does replace it and gives 0.
            EXPECT_EQ(queue.requestList.size(), std::string(c.text) == "{}" ? 1u : c.entries);
        } else {
            EXPECT_EQ(queue.requestList.size(), 1u); // left as it was
            EXPECT_FALSE(std::filesystem::exists(SaveFile("OfflineRequestsQueueSO")));
            EXPECT_TRUE(
                log.AnyContains("[DataManager] Unreadable save file OfflineRequestsQueueSO.qdat.dev"));
        }
        // Removing a file that is already gone is no error, so this also fits the rejected rows.
        std::filesystem::remove(SaveFile("OfflineRequestsQueueSO"));
    }
}

TEST_F(ServerLinkAssetsTest, TheAccountFileKeepsItsFormatAndIsForTheOwnerOnly) {
    UserDataSO user;
    EXPECT_FALSE(user.IsPlayerRegistered());
    user.SaveUserAuthData(12, "tok\"en");
    EXPECT_TRUE(user.IsPlayerRegistered());
    EXPECT_FALSE(user.IsUserAuthed());
    EXPECT_EQ(engine::FileIO::ReadAll(SaveFile("UserDataSO")), R"({"userId":12,"userAuthToken":"tok\"en"})");
    struct stat status {};
    ASSERT_EQ(::stat(SaveFile("UserDataSO").c_str(), &status), 0);
    // The mask drops the file type bits and leaves the permissions: 0600 is read and write for the
    // owner and nothing for others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    UserDataSO reloaded;
    ASSERT_TRUE(DataManager::LoadFromFile(reloaded));
    EXPECT_EQ(reloaded.userId, 12);
    EXPECT_EQ(reloaded.userAuthToken, "tok\"en");
    EXPECT_FALSE(reloaded.IsUserAuthed()); // never saved

    // An id without a token loads, but does not count as a registered player.
    engine::FileIO::WriteAtomic(SaveFile("UserDataSO"), R"({"userId":3})", true);
    UserDataSO partial;
    ASSERT_TRUE(DataManager::LoadFromFile(partial));
    EXPECT_EQ(partial.userId, 3);
    EXPECT_FALSE(partial.IsPlayerRegistered());

    // The flag is set first, because otherwise the check after DeleteData could not tell a kept
    // flag from one that was never set.
    reloaded.SetAuthStatus();
    reloaded.DeleteData();
    EXPECT_EQ(reloaded.userId, 0);
    EXPECT_TRUE(reloaded.userAuthToken.empty());
    EXPECT_TRUE(reloaded.IsUserAuthed()); // a reset leaves the run's authentication
    EXPECT_FALSE(std::filesystem::exists(SaveFile("UserDataSO")));
}

} // namespace
