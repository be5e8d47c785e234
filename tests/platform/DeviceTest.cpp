/*
 * Checks the stored device identifier, the region taken from locale names, and the version and
 * system texts. The identifier tests run in a scratch folder that serves as the data folder,
 * because the identifier is made on first use and kept there in a file. The region tests first try
 * the name parser alone and then the choice between the environment variables that feed it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/io/Device.h"
#include "platform/io/FileIO.h"
#include "platform/io/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/ScratchFolder.h"

namespace {

using engine::Device;
using fivefold_test::ScopedEnv;
using fivefold_test::ScratchFolder;

TEST(Device, IdentifierIsMadeOnceAndKeptInTheDataFolder) {
    ScratchFolder data(true);
    const std::string id = Device::UniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_EQ(Device::UniqueIdentifier(), id);
    const auto file = data / Device::ID_FILE_NAME;
    EXPECT_EQ(engine::FileIO::ReadAll(file), id);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type bits. 0600 means that only the owner may read or write the
    // file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::string other;
    {
        // A second data folder plays another installation. The inner block ends its life before
        // the first folder is selected again.
        ScratchFolder second(true);
        other = Device::UniqueIdentifier();
    }
    EXPECT_NE(other, id); // another installation
    // The identifier has to follow the folder: a value still remembered from the second one would
    // fail the next check.
    engine::Paths::SetPersistentDataPath(data.Path());
    EXPECT_EQ(Device::UniqueIdentifier(), id); // read back from the file
}

TEST(Device, ADamagedIdentifierFileIsMovedAsideAndReplaced) {
    ScratchFolder data(true);
    // Neither 32 characters long nor made of hex digits, so it cannot pass as an identifier.
    engine::FileIO::WriteAtomic(data / Device::ID_FILE_NAME, "not an identifier");
    engine::LogCapture log;
    const std::string id = Device::UniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(log.CountLevel(spdlog::level::err), 1u);
    int asideCount = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data.Path())) {
        // Only the start of the name is compared, since what follows it varies. The old content
        // must survive under the new name.
        if (entry.path().filename().string().rfind("device-id.corrupt-", 0) == 0) {
            ++asideCount;
            EXPECT_EQ(engine::FileIO::ReadAll(entry.path()), "not an identifier");
        }
    }
    EXPECT_EQ(asideCount, 1);
}

TEST(Device, OverrideStandsInForTheIdentifier) {
    ScratchFolder data(true);
    // An empty string is an override in its own right. Only std::nullopt lifts the override and
    // brings the 32-digit identifier back.
    Device::OverrideUniqueIdentifier("");
    EXPECT_EQ(Device::UniqueIdentifier(), "");
    Device::OverrideUniqueIdentifier(std::nullopt);
    EXPECT_EQ(Device::UniqueIdentifier().size(), 32u);
}

TEST(Device, RegionOfALocaleNameIsItsTwoLetterRegionInLowerCase) {
    // The region is what follows the first '_' or '-', up to a '.' or '@', and it counts only as
    // exactly two ASCII letters. "ga_IE.UTF-8@euro" gives "ie". In "C.UTF-8" the hyphen belongs to
    // the encoding, so there is no region, and the two bytes after "en_" in the last row are not
    // letters.
    const struct {
        const char* name;
        const char* region;
    } cases[] = {
        {"de_DE.UTF-8", "de"},
        {"en_US", "us"},
        {"en_US.UTF-8", "us"},
        {"en-US", "us"},
        {"fr_CA.ISO-8859-1", "ca"},
        {"sr_RS@latin", "rs"},
        {"pt_br.utf8", "br"},
        {"zh-TW", "tw"},
        {"ga_IE.UTF-8@euro", "ie"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"en", ""},
        {"es_419.UTF-8", ""},
        {"", ""},
        {"en_USA", ""},
        {"de_", ""},
        {"_DE", "de"},
        {"x_1A", ""},
        {"en_\xc3\xa9", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Device::RegionOfLocaleName(c.name), c.region) << c.name;
    }
}

TEST(Device, RegionComesFromTheFirstLocaleVariableSet) {
    struct Case {
        std::optional<std::string> all, messages, lang;
        std::string region;
    };
    // LC_ALL wins over LC_MESSAGES, and that over LANG: in the third row "fr_ca" gives "ca"
    // although the others name "at" and "us". std::nullopt stands for a variable that is not set.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "en_US.UTF-8", "us"},
        {std::nullopt, "de_AT.UTF-8", "en_US.UTF-8", "at"},
        {"fr_ca", "de_AT", "en_US", "ca"},
        {std::nullopt, std::nullopt, "en-GB", "gb"},
        {"", "pt_BR.ISO-8859-1@euro", std::nullopt, "br"}, // an empty variable is skipped
        {std::nullopt, std::nullopt, "sr_RS@latin", "rs"},
        {std::nullopt, std::nullopt, "C", ""},
        {std::nullopt, std::nullopt, "POSIX", ""},
        {std::nullopt, std::nullopt, "en", ""},
        {std::nullopt, std::nullopt, "es_419.UTF-8", ""},
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        // All three variables are controlled in each round, so the settings of the machine running
        // the test cannot decide the result.
        ScopedEnv all("LC_ALL", c.all);
        ScopedEnv messages("LC_MESSAGES", c.messages);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(Device::RegionCode(), c.region) << c.lang.value_or("-");
    }
}

TEST(Device, VersionAndOperatingSystemComeFromTheBuildAndThePlatform) {
    EXPECT_EQ(Device::AppVersion(), FIVEFOLD_VERSION);
    // Looks for one word instead of comparing the whole text, so it passes only where that text
    // contains "Linux".
    EXPECT_NE(Device::OperatingSystem().find("Linux"), std::string::npos) << Device::OperatingSystem();
}

} // namespace
