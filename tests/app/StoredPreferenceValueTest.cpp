#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <QVariant>

#include "app/StoredPreferenceValue.h"

namespace ombrel {
namespace {

using Read = PreferenceStore::Read;

// What a store may hand out: text from the file, numbers from the registry or a write,
// and whatever a hand edit made of a value.
TEST(StoredPreferenceValueTest, IntegersTakeTheDwordRangeAndNothingElse) {
    struct Case {
        const char* what;
        QVariant stored;
        Read state;
        qint32 value;
    };
    const Case cases[] = {
        {"text", QStringLiteral("42"), Read::Ok, 42},
        {"number", QVariant(-7), Read::Ok, -7},
        {"lowest signed", QStringLiteral("-2147483648"), Read::Ok, INT32_MIN},
        {"highest unsigned, as its signed image", QStringLiteral("4294967295"), Read::Ok, -1},
        {"port ID above the signed range", QStringLiteral("3166202780"), Read::Ok, -1128764516},
        {"below the range", QStringLiteral("-2147483649"), Read::WrongType, 0},
        {"above the range", QStringLiteral("4294967296"), Read::WrongType, 0},
        {"no number", QStringLiteral("x12"), Read::WrongType, 0},
        {"list", QStringList{QStringLiteral("1"), QStringLiteral("2")}, Read::WrongType, 0},
        {"bytes", QByteArray("\x01"), Read::WrongType, 0},
        {"invalid", QVariant(), Read::WrongType, 0},
    };
    for (const Case& c : cases) {
        const PreferenceStore::IntValue read = IntFromStoredValue(c.stored);
        EXPECT_EQ(read.state, c.state) << c.what;
        EXPECT_EQ(read.value, c.value) << c.what;
    }
}

TEST(StoredPreferenceValueTest, TextIsAnythingThatConvertsToTextExceptListsAndNumbers) {
    struct Case {
        const char* what;
        QVariant stored;
        Read state;
        QString value;
    };
    const Case cases[] = {
        {"text", QStringLiteral("Ä"), Read::Ok, QStringLiteral("Ä")},
        {"empty text", QString(), Read::Ok, QString()},
        {"digits", QStringLiteral("5"), Read::Ok, QStringLiteral("5")},
        // The registry's REG_DWORD and REG_QWORD, and what "@Variant(...)" may hold.
        {"int", QVariant(5), Read::WrongType, {}},
        {"unsigned int", QVariant(5u), Read::WrongType, {}},
        {"64-bit", QVariant(qlonglong(6)), Read::WrongType, {}},
        {"unsigned 64-bit", QVariant(qulonglong(6)), Read::WrongType, {}},
        {"short", QVariant::fromValue(short(7)), Read::WrongType, {}},
        {"byte", QVariant::fromValue(static_cast<unsigned char>(8)), Read::WrongType, {}},
        {"bytes", QByteArray("ab"), Read::Ok, QStringLiteral("ab")},
        {"list", QStringList{QStringLiteral("a"), QStringLiteral("b")}, Read::WrongType, {}},
        {"invalid", QVariant(), Read::WrongType, {}},
    };
    for (const Case& c : cases) {
        const PreferenceStore::StringValue read = StringFromStoredValue(c.stored);
        EXPECT_EQ(read.state, c.state) << c.what;
        EXPECT_EQ(read.value, c.value) << c.what;
    }
}

}  // namespace
}  // namespace ombrel
