#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

#include "WindowFixture.h"
#include "app/widgets/RadioGroup.h"
#include "app/widgets/TrackBar.h"
#include "app/widgets/UpDown.h"

namespace ombrel::testing {
namespace {

using widgets::UpDown;

SettingsRecord withBytes(std::initializer_list<std::pair<int, int>> bytes,
                         SettingsRecord base = SettingsRecord()) {
    for (auto [address, value] : bytes)
        base[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(value);
    return base;
}

// A record every control can show as it is: the round trip leaves it unchanged.
SettingsRecord inRange() {
    return withBytes({{0, 0x01},
                      {1, 0x00},
                      {2, 0x96},
                      {3, 0xA5},
                      {4, 0x5A},
                      {5, 0xFF},
                      {6, 40},
                      {7, 60},
                      {8, 1},
                      {9, 1},
                      {10, 2},
                      {11, 4},
                      {12, 120},
                      {13, 0x7F},
                      {14, 0x15},
                      {15, 1}});
}

class SettingsControlsTest : public WindowTest {
protected:
    SettingsRecord roundTrip(const SettingsRecord& r) {
        form->state().record = r;
        form->SetFormA(0);
        form->set_var();
        return form->state().record;
    }
    void click(const char* upDown, UpDown::Button arrow = UpDown::Button::Next) {
        auto* u = control<UpDown>(upDown);
        // The upper half of the arrow pair steps up, the lower half down.
        const QPoint at(u->width() / 2,
                        arrow == UpDown::Button::Next ? u->height() / 4 : u->height() * 3 / 4);
        QTest::mouseClick(u, Qt::LeftButton, {}, at);
    }
    QString text(const char* edit) { return control<QLineEdit>(edit)->text(); }
};

TEST_F(SettingsControlsTest, RecordThroughTheControlsAndBack) {
    makeWindow();
    struct Case {
        const char* what;
        SettingsRecord in;
        SettingsRecord out;
    };
    const SettingsRecord ok = inRange();
    const Case cases[] = {
        {"every field in range", ok, ok},
        {"function 3 shows FlipFlop, written as 2", withBytes({{0, 0x03}}, ok),
         withBytes({{0, 0x02}}, ok)},
        {"reaction above 2 is the last item", withBytes({{15, 7}}, ok), withBytes({{15, 2}}, ok)},
        {"off 0 shows 1%", withBytes({{6, 0}, {7, 0}}, ok), withBytes({{6, 0}, {7, 2}}, ok)},
        {"brightness 0 and 9 at the ends", withBytes({{9, 0}, {11, 9}}, ok),
         withBytes({{9, 1}, {11, 4}}, ok)},
        {"flash time 0 shows 0.1s", withBytes({{12, 0}}, ok), withBytes({{12, 10}}, ok)},
        {"flash time 125 written back as 120", withBytes({{12, 125}}, ok),
         withBytes({{12, 120}}, ok)},
        {"dyn time 0 shows 10ms", withBytes({{1, 0}, {2, 0}}, ok),
         withBytes({{1, 0}, {2, 10}}, ok)},
        {"dyn time 155 written back as 150", withBytes({{1, 0}, {2, 155}}, ok),
         withBytes({{1, 0x00}, {2, 0x96}}, ok)},
        {"dyn time 6000 at the top end", withBytes({{1, 0x17}, {2, 0x70}}, ok),
         withBytes({{1, 0x13}, {2, 0x88}}, ok)},
        {"on 150 with off 100 comes down to 98", withBytes({{6, 150}, {7, 100}}, ok),
         withBytes({{6, 98}, {7, 100}}, ok)},
        {"on 98 with off 100 stays", withBytes({{6, 98}, {7, 100}}, ok),
         withBytes({{6, 98}, {7, 100}}, ok)},
        {"bit 7 of LG1 and LG2 lost", withBytes({{13, 0xFF}, {14, 0x80}}, ok),
         withBytes({{13, 0x7F}, {14, 0x00}}, ok)},
        {"bits 1-7 of Vibration lost", withBytes({{8, 0xFE}}, ok), withBytes({{8, 0}}, ok)},
        {"delta digits, evaluation bit and NC survive", withBytes({{0, 0xFE}}, ok),
         withBytes({{0, 0xFE}}, ok)},
    };
    for (const Case& c : cases) EXPECT_EQ(roundTrip(c.in), c.out) << c.what;
}

TEST_F(SettingsControlsTest, VisibilityFollowsTheRecord) {
    makeWindow();
    form->state().record = withBytes({{0, 0x02}});  // FlipFlop
    form->SetFormA(0);
    EXPECT_FALSE(visible("rgAusgang"));
    EXPECT_FALSE(visible("edDynamisch"));
    form->state().record = withBytes({{0, 0x01}});  // Dynamisch
    form->SetFormA(0);
    EXPECT_TRUE(visible("rgAusgang"));
    EXPECT_TRUE(visible("edDynamisch"));
    EXPECT_TRUE(visible("udDynamisch"));
    // Bit 6 swaps the threshold groups even while its check box is hidden.
    form->state().record = withBytes({{0, 0x40}});
    form->SetFormA(0);
    EXPECT_FALSE(visible("cbDeltaTast"));
    EXPECT_TRUE(control<QCheckBox>("cbDeltaTast")->isChecked());
    EXPECT_FALSE(visible("gbOn"));
    EXPECT_FALSE(visible("gbOff"));
    EXPECT_TRUE(visible("gbDeltaDigits"));
}

TEST_F(SettingsControlsTest, TextsBesideTheSpinners) {
    makeWindow();
    form->state().record = withBytes({{1, 0}, {2, 150}, {6, 25}, {7, 60}, {12, 120}});
    form->SetFormA(0);
    EXPECT_EQ(text("edDynamisch"), QStringLiteral("150ms"));
    EXPECT_EQ(text("edOn"), QStringLiteral("12.5%"));
    EXPECT_EQ(text("edOff"), QStringLiteral("30%"));
    EXPECT_EQ(text("edBlink"), QStringLiteral("1.2s"));
    EXPECT_EQ(text("edDeltaDigits"), QStringLiteral("8 / 16 / 32"));

    click("udOn", UpDown::Button::Prev);
    EXPECT_EQ(text("edOn"), QStringLiteral("12%"));
    form->state().record = withBytes({{0, 15 << 2}, {12, 50}});
    form->SetFormA(0);
    EXPECT_EQ(text("edBlink"), QStringLiteral("0.5s"));
    EXPECT_EQ(text("edDeltaDigits"), QStringLiteral("128 / 256 / 512"));
}

TEST_F(SettingsControlsTest, ThresholdsKeepTwoStepsApart) {
    makeWindow();
    form->state().record = withBytes({{6, 58}, {7, 60}});
    form->SetFormA(0);
    click("udOn");  // 59 would come closer than 1% below off
    EXPECT_EQ(control<UpDown>("udOn")->position(), 58);
    click("udOff", UpDown::Button::Prev);  // off 59 pushes on down to 57
    EXPECT_EQ(control<UpDown>("udOff")->position(), 59);
    EXPECT_EQ(control<UpDown>("udOn")->position(), 57);
    EXPECT_EQ(text("edOn"), QStringLiteral("28.5%"));
    EXPECT_EQ(text("edOff"), QStringLiteral("29.5%"));
}

TEST_F(SettingsControlsTest, DoubleClickRestoresTheDynamicTime) {
    makeWindow();
    form->state().record = withBytes({{0, 1}, {2, 70}});
    form->SetFormA(0);
    EXPECT_EQ(text("edDynamisch"), QStringLiteral("70ms"));
    QTest::mouseDClick(control<QLineEdit>("edDynamisch"), Qt::LeftButton);
    EXPECT_EQ(text("edDynamisch"), QStringLiteral("150ms"));
    EXPECT_EQ(control<UpDown>("udDynamisch")->position(), 15);
}

TEST_F(SettingsControlsTest, EditingTheControlsLeavesTheRecordAlone) {
    makeWindow();
    form->state().record = inRange();
    form->SetFormA(0);
    click("udBlink");
    QTest::mouseClick(control<QCheckBox>("cbLED1_0"), Qt::LeftButton);
    EXPECT_EQ(form->state().record, inRange());
}

}  // namespace
}  // namespace ombrel::testing
