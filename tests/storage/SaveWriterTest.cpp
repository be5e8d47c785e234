/*
 * Checks that a job which throws, whether a std::exception or a bare int, is reported in the log
 * and does not keep later jobs from running.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/io/LogCapture.h"
#include "storage/SaveWriter.h"

namespace {

using Tessory::Data::SaveWriter;

TEST(SaveWriter, AJobThatThrowsIsLoggedAndTheWriterGoesOn) {
    SaveWriter writer;
    engine::LogCapture log;
    std::string done;
    writer.Post([&] { done += "1"; });
    writer.Post([] { throw std::runtime_error("No space left on device"); });
    writer.Post([] { throw 7; });
    writer.Post([&] { done += "2"; });
    // Both checks rely on the four jobs having run by the time Flush returns.
    writer.Flush();
    EXPECT_EQ(done, "12");
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                               "SaveWriter::Run(): a threaded save failed: No space left on device",
                               "SaveWriter::Run(): a threaded save failed with an unknown exception"}));
}

} // namespace
