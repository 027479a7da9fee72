#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "app/localisation/WindowTranslation.h"
#include "locale/LocaleTestSupport.h"
#include "locale/Localisation.h"

namespace ombrel {
namespace {

// Like the window's radio groups: the items are a string-list property, and setting them
// deletes the old buttons and builds new ones at once.
class RadioGroupStub : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)

public:
    using QGroupBox::QGroupBox;
    QStringList items() const { return items_; }
    void setItems(const QStringList& items) {
        qDeleteAll(buttons_);
        buttons_.clear();
        items_ = items;
        for (const auto& item : items) buttons_.push_back(new QRadioButton(item, this));
    }
    QStringList ButtonTexts() const {
        QStringList texts;
        for (const auto* button : buttons_) texts << button->text();
        return texts;
    }

private:
    QStringList items_;
    QList<QRadioButton*> buttons_;
};

class WindowTranslationTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::EnsureApplication();
        SetUpTextDomain(testing::ProgramFolder());
        ASSERT_EQ(UseLanguage("en"), LanguageResult::Active);
    }
    testing::LocaleStateGuard guard_;
};

TEST_F(WindowTranslationTest, TranslatesEveryTextOnceWithTheExclusions) {
    QWidget form;
    form.setWindowTitle(QStringLiteral("Ombrel-Manager V"));

    auto* band = new QGroupBox(QStringLiteral("Taster/Schaltpegel"), &form);
    auto* warning = new QLabel(QStringLiteral("NICHT trennen!"), band);
    warning->setToolTip(QStringLiteral("Taster Softwareversion"));
    auto* named = new QLabel(QStringLiteral("Dongle"), band);
    named->setObjectName(QStringLiteral("Auslesen"));
    auto* empty = new QLabel(band);
    empty->setToolTip(QStringLiteral("Auslesen "));

    auto* reaction = new RadioGroupStub(QStringLiteral("Reaktion"), &form);
    reaction->setToolTip(QStringLiteral("reaktionsgeschwindigkeit bei Betätigung"));
    reaction->setItems({"Schnell(50ms)", "", "Mittel(100ms)", "FlipFlop"});

    auto* connect = new QPushButton(QStringLiteral("&Verbinden"), &form);
    connect->setToolTip(QStringLiteral("Verbindung zum Gerät aktivieren"));
    auto* excluded = new QCheckBox(QStringLiteral("Ein"), &form);
    excluded->setToolTip(QStringLiteral("Blinkzeit"));

    auto* comment = new QLineEdit(QStringLiteral("Standardwerte"), &form);
    comment->setPlaceholderText(QStringLiteral("Beschreibung zur Einstellung"));
    auto* log = new QPlainTextEdit(QStringLiteral("Auslesen\n\nTimeout...\nAus"), &form);
    auto* ports = new QComboBox(&form);
    ports->addItem(QStringLiteral("Aus"));

    TranslationExclusions exclusions;
    exclusions.IgnoreClassProperty("QAbstractButton", "toolTip");
    exclusions.IgnoreClass("QCheckBox");
    TranslateComponent(&form, exclusions);

    EXPECT_EQ(form.windowTitle(), "Ombrel-Manager V");
    EXPECT_EQ(band->title(), "Switch/switching level");
    EXPECT_EQ(warning->text(), "do not disconnect !");
    EXPECT_EQ(warning->toolTip(), "Switch software-Version");
    EXPECT_EQ(named->objectName(), "Auslesen");
    EXPECT_EQ(named->text(), "Dongle");
    EXPECT_EQ(empty->text(), "");
    EXPECT_EQ(empty->toolTip(), "Auslesen ");

    EXPECT_EQ(reaction->title(), "reaction");
    EXPECT_EQ(reaction->toolTip(), "reaction velocity with activity");
    const QStringList items{"Fast(50ms)", "", "Medicine(100ms)", "FlipFlop"};
    EXPECT_EQ(reaction->items(), items);
    EXPECT_EQ(reaction->ButtonTexts(), items);

    EXPECT_EQ(connect->text(), "&Connect");
    EXPECT_EQ(connect->toolTip(), "Verbindung zum Gerät aktivieren");
    EXPECT_EQ(excluded->text(), "Ein");
    EXPECT_EQ(excluded->toolTip(), "Blinkzeit");

    EXPECT_EQ(comment->text(), "Default values");
    EXPECT_EQ(comment->placeholderText(), "Description for adjustment");
    EXPECT_EQ(log->toPlainText(), "Read out\n\nTimeout...\nOff");
    EXPECT_EQ(ports->itemText(0), "Aus");

    TranslateComponent(nullptr, exclusions);
}

}  // namespace
}  // namespace ombrel

#include "WindowTranslationTest.moc"
