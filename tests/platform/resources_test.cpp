/*
 * Parses small JSON snippets into a probe record and asks for absent resource files, checking the
 * parsed values and that error text points at the source, field or byte at fault.
 */
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fl;

namespace {
struct LevelRecordProbe {
    int leveltype = 0;
    float speed = 20.0f;
    std::vector<int> machines;
};
FL_JSON_RECORD(LevelRecordProbe, leveltype, speed, machines)
}  // namespace

TEST(ResourcesTest, JsonMapsByKeyNameAndErrorsNameTheFieldOrPosition) {
    LevelRecordProbe r;
    std::string err;
    ASSERT_TRUE(FromJson(R"({"leveltype": 11, "machines": [1, 2], "extra": true})", "t", r, err)) << err;
    EXPECT_EQ(r.leveltype, 11);
    EXPECT_FLOAT_EQ(r.speed, 20.0f);  // missing key keeps its default
    EXPECT_EQ(r.machines, (std::vector<int>{1, 2}));

    EXPECT_FALSE(FromJson(R"({"leveltype": "eleven"})", "LevelJson/data", r, err));
    EXPECT_NE(err.find("LevelJson/data"), std::string::npos);
    EXPECT_NE(err.find("leveltype"), std::string::npos);

    EXPECT_FALSE(FromJson("{\"leveltype\": 1,,}", "LevelJson/data", r, err));
    // Bytes are counted from 1: the text before the second comma, `{"leveltype": 1,`, is 16 bytes
    // long, so the stray comma is byte 17.
    EXPECT_NE(err.find("byte 17"), std::string::npos) << err;

    auto missing = Resources::LoadText("no/such/thing", &err);
    EXPECT_FALSE(missing);
    EXPECT_NE(err.find("no/such/thing"), std::string::npos);
    EXPECT_FALSE(Resources::LoadText("../etc/passwd", &err));
}

