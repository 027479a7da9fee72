#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "WindowFixture.h"
#include "app/widgets/RadioGroup.h"
#include "dongle/Text.h"
#include "locale/Localisation.h"

namespace ombrel::testing {
namespace {

class EnglishWindowTest : public WindowTest {
protected:
    void SetUp() override { SetUpTextDomain(OMBREL_PROGRAM_DIR); }
};

TEST_F(EnglishWindowTest, WindowIsTranslatedOnceWithItsExclusions) {
    lib.addAdapter();
    showWindow();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ombrel-Manager V5.32"));
    EXPECT_EQ(control<QPushButton>("bbConnect")->text(), QStringLiteral("&Connect"));
    EXPECT_EQ(control<QGroupBox>("gbDongle")->title(), QStringLiteral("Dongle"));
    EXPECT_EQ(control<QLineEdit>("edP1")->toolTip(), QStringLiteral("Examiner #"));
    EXPECT_EQ(control<widgets::RadioGroup>("rgTaster")->items(),
              (QStringList{QStringLiteral("Statically"), QStringLiteral("Dynamically"),
                           QStringLiteral("FlipFlop")}));
    EXPECT_EQ(form->dlgOpen->filter(),
              QStringLiteral("Settings (*.ini)|*.ini|Settings (*.ini)|*.ini"));
    EXPECT_EQ(form->dlgOpenHex->filter(), QStringLiteral("code (*.hex)|*.hex"));
    EXPECT_EQ(control<QComboBox>("cbCom")->itemText(0), QStringLiteral("3166202780"));
    // Messages are looked up when shown; the hyphen line is not.
    EXPECT_EQ(
        log(),
        (QStringList{QStringLiteral("------ Search Ports ------"), QStringLiteral("1 Ports found:"),
                     QStringLiteral("1. port-ID: 3166202780"), QString(35, QLatin1Char('-'))}));
}

TEST_F(EnglishWindowTest, KeywordMessagesAndTransferErrorInEnglish) {
    makeWindow();
    form->AppendLog("brask yes");
    pressEnter();
    EXPECT_EQ(log().first(), QStringLiteral("... were activated!"));
    EXPECT_STREQ(_("Fehler beim Übertragen der Einstellungen !"),
                 "Error while transferring the settings!");
}

}  // namespace
}  // namespace ombrel::testing
