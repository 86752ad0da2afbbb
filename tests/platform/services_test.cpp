/*
 * Runs LoadAdConfig on the ads.json under the resource root, then on damaged copies written to a
 * temporary folder. The SDK key read in the first half goes into the baseline object that each
 * case then breaks in one place. A refusal has to give both the file's path and the offending key.
 */
#include "platform/services.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/resources.h"

using namespace fl;

TEST(AdSettingsTest, TheShippedFileIsValidAndBadFilesNameTheKeyWithoutItsValue) {
    AdConfig shipped;
    std::string error;
    ASSERT_TRUE(LoadAdConfig(Resources::Root() + "/config/ads.json", shipped, error)) << error;
    EXPECT_EQ(shipped.sdkKey.size(), 86u);
    EXPECT_EQ(shipped.rewarded.size(), 16u);

    auto dir = std::filesystem::temp_directory_path() / ("frostaloo-adcfg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    nlohmann::json good = {{"sdk_key", shipped.sdkKey}, {"interstitial", "0123456789abcdef"},
                           {"rewarded", "0123456789abcdef"}, {"banner", "0123456789abcdef"},
                           {"mrec", "0123456789abcdef"}, {"app_open", "0123456789abcdef"}};
    // The last case is 85 letters plus "!", 86 characters in all, so a length check alone would
    // let it through.
    struct Case {
        std::function<void(nlohmann::json&)> change;
        std::string error;
    } cases[] = {
        {[](nlohmann::json& j) { j.erase("mrec"); }, "key \"mrec\" is missing"},
        {[](nlohmann::json& j) { j["extra"] = 1; }, "unknown key \"extra\""},
        {[](nlohmann::json& j) { j["banner"] = "0123456789ABCDEF"; }, "key \"banner\" must be 16 lowercase"},
        {[](nlohmann::json& j) { j["rewarded"] = 5; }, "key \"rewarded\" must be text"},
        {[](nlohmann::json& j) { j["sdk_key"] = std::string(85, 'k'); }, "key \"sdk_key\" must be 86"},
        {[](nlohmann::json& j) { j["sdk_key"] = std::string(85, 'k') + "!"; }, "key \"sdk_key\" must be 86"},
    };
    for (const Case& c : cases) {
        nlohmann::json j = good;
        c.change(j);
        std::string path = (dir / "ads.json").string();
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the loader opens the path.
        std::ofstream(path) << j.dump();
        AdConfig out;
        std::string err;
        EXPECT_FALSE(LoadAdConfig(path, out, err));
        EXPECT_NE(err.find(path), std::string::npos) << err;
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
        // Both bad SDK keys hold 85 k's in a row, so a run of eight in the message would mean the
        // value was quoted.
        EXPECT_EQ(err.find("kkkkkkkk"), std::string::npos) << "the key's value stays out of messages";
    }
    std::filesystem::remove_all(dir);
}
