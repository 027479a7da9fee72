#include <gtest/gtest.h>

#include <vector>

#include "dongle/Log.h"
#include "dongle/Text.h"

namespace ombrel {
namespace {

struct Lines : Log {
    std::vector<std::string> lines;
    void AppendLog(const std::string& line) override { lines.push_back(line); }
    void ClearLog() override { lines.clear(); }
};

TEST(LogTest, TraceWritesLabelAndHexLine) {
    Lines log;
    const std::uint8_t bytes[] = {0x0A, 0x00, 0xF0};
    log.TraceExchange("Block", bytes, 3);
    log.TraceExchange("leer", bytes, 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Block", "0a 00 f0", "leer", ""}));
    log.traceOn = false;
    log.TraceExchange("aus", bytes, 3);
    EXPECT_EQ(log.lines.size(), 4u);
}

TEST(TextTest, FormatFillsALookedUpFormat) {
    EXPECT_EQ(Format("%d. port-ID: %lu", 2, 3166202780ul), "2. port-ID: 3166202780");
    EXPECT_EQ(Format("#%d -> 0x%02X (%d)", 1, 0x13, 0x13), "#1 -> 0x13 (19)");
}

}  // namespace
}  // namespace ombrel
