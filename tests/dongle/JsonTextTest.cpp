// The JSON the tool and the simulated unit's state file have always written, byte for byte:
// scripts and stored state files depend on it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dongle/JsonText.h"

namespace ombrel {
namespace {

TEST(JsonTextTest, IndentedAsTheProgramAlwaysWroteIt) {
    const nlohmann::json document = {
        {"t", true},
        {"b", nlohmann::json::array()},
        {"a", nlohmann::json::object()},
        {"c", {1, {{"x", nullptr}}, nlohmann::json::array()}},
        {"s", "\xC3\x84\"\\/\t\x01\x7F"},
        {"n", 4294967295u},
    };
    EXPECT_EQ(IndentedJson(document),
              "{\n"
              "    \"a\": {\n"
              "    },\n"
              "    \"b\": [\n"
              "    ],\n"
              "    \"c\": [\n"
              "        1,\n"
              "        {\n"
              "            \"x\": null\n"
              "        },\n"
              "        [\n"
              "        ]\n"
              "    ],\n"
              "    \"n\": 4294967295,\n"
              "    \"s\": \"\xC3\x84\\\"\\\\/\\t\\u0001\x7F\",\n"
              "    \"t\": true\n"
              "}\n");
    EXPECT_EQ(IndentedJson(nlohmann::json::object()), "{\n}\n");
    EXPECT_EQ(CompactJson(document),
              "{\"a\":{},\"b\":[],\"c\":[1,{\"x\":null},[]],\"n\":4294967295,"
              "\"s\":\"\xC3\x84\\\"\\\\/\\t\\u0001\x7F\",\"t\":true}");
}

TEST(JsonTextTest, TextThatIsNotUtf8IsWrittenNotThrown) {
    // A legend or a location read from outside may hold anything.
    EXPECT_EQ(CompactJson(nlohmann::json("A\xFF"
                                         "B")),
              "\"A\xEF\xBF\xBD"
              "B\"");
    EXPECT_EQ(IndentedJson(nlohmann::json{{"k\xFE", 1}}), "{\n    \"k\xEF\xBF\xBD\": 1\n}\n");
}

}  // namespace
}  // namespace ombrel
