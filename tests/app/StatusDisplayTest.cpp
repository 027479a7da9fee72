#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "WindowFixture.h"
#include "app/widgets/TrackBar.h"

namespace ombrel::testing {
namespace {

ReadoutReply replyWith(std::uint16_t tref, std::uint16_t ton, std::uint16_t toff, std::uint16_t tk,
                       std::uint8_t status) {
    ReadoutReply::Bytes b{};
    b[15] = 1;  // reaction: the second reference is Tref
    b[18] = static_cast<std::uint8_t>(tref >> 8);
    b[19] = static_cast<std::uint8_t>(tref);
    b[22] = 0x01;  // counter 16909060
    b[23] = 0x02;
    b[24] = 0x03;
    b[25] = 0x04;
    b[26] = 0x04;  // T 1234
    b[27] = 0xD2;
    b[28] = static_cast<std::uint8_t>(tk >> 8);
    b[29] = static_cast<std::uint8_t>(tk);
    b[31] = 25;  // Temp
    b[32] = static_cast<std::uint8_t>(ton >> 8);
    b[33] = static_cast<std::uint8_t>(ton);
    b[34] = static_cast<std::uint8_t>(toff >> 8);
    b[35] = static_cast<std::uint8_t>(toff);
    b[36] = status;
    return ReadoutReply(b);
}

TEST_F(WindowTest, StatusImagesShowTheStatusByte) {
    makeWindow();
    form->RefreshStatusDisplay(replyWith(16000, 15200, 15600, 15890, 0x45));
    for (const char* shown : {"imgI1", "imgL1", "imgQ", "imgL2ws", "imgL3ws"})
        EXPECT_TRUE(visible(shown)) << shown;
    for (const char* hidden : {"imgI2", "imgT", "imgL1ws", "imgL2", "imgL3"})
        EXPECT_FALSE(visible(hidden)) << hidden;
}

TEST_F(WindowTest, LevelBarShowsLevelAgainstReferenceAndThresholds) {
    makeWindow();
    auto* bar = control<widgets::TrackBar>("tbLevel");
    form->RefreshStatusDisplay(replyWith(16000, 15200, 15600, 15890, 0));
    EXPECT_EQ(bar->maximum(), 16480);
    EXPECT_EQ(bar->minimum(), 14560);
    EXPECT_EQ(bar->value(), 15890);
    EXPECT_EQ(bar->selStart(), 15200);
    EXPECT_EQ(bar->selEnd(), 15600);

    control<QCheckBox>("cbDeltaTast")->setChecked(true);
    form->RefreshStatusDisplay(replyWith(16000, 15200, 15600, 15890, 0));
    EXPECT_FALSE(bar->hasSelection());
}

TEST_F(WindowTest, ValueLineAndCounterOnlyInServiceMode) {
    makeWindow();
    form->RefreshStatusDisplay(replyWith(16000, 15200, 15600, 15890, 0));
    EXPECT_EQ(control<QLabel>("lblValues")->text(), QStringLiteral("0"));
    EXPECT_FALSE(visible("edCountFF"));

    form->state().serviceMode = true;
    form->RefreshStatusDisplay(replyWith(16000, 15200, 15600, 15890, 0));
    EXPECT_EQ(control<QLabel>("lblValues")->text(),
              QStringLiteral("T:1234   Temp:25   TK:15890   Tref:16000   Ton:15200   Toff:15600"));
    EXPECT_TRUE(visible("edCountFF"));
    EXPECT_EQ(control<QLineEdit>("edCountFF")->text(), QStringLiteral("16909060"));
}

}  // namespace
}  // namespace ombrel::testing
