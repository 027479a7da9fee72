#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "locale/LocaleTestSupport.h"

namespace ombrel {
namespace {

// The compiled catalog as the GNU MO format lays it out (little-endian words).
struct MoFile {
    std::string bytes;

    std::uint32_t Word(std::size_t offset) const {
        if (offset + 4 > bytes.size()) throw std::out_of_range("word beyond the file");
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
        return value;
    }
    std::string String(std::size_t table, std::uint32_t index) const {
        const std::uint32_t length = Word(table + 8 * index);
        const std::uint32_t offset = Word(table + 8 * index + 4);
        if (std::size_t(offset) + length > bytes.size())
            throw std::out_of_range("string beyond the file");
        return bytes.substr(offset, length);
    }
    std::uint32_t Count() const { return Word(8); }
    std::string Original(std::uint32_t i) const { return String(Word(12), i); }
    std::string Translation(std::uint32_t i) const { return String(Word(16), i); }
};

MoFile ReadCatalog() {
    std::ifstream in(testing::ProgramFolder() / "locale/en/LC_MESSAGES/default.mo",
                     std::ios::binary);
    return MoFile{std::string(std::istreambuf_iterator<char>(in), {})};
}

// Texts the program shows beyond the 131 listed messages, each with its English entry.
const char* const kAddedMessages[] = {
    "Abhilfe: packaging/60-ombrel-dongle.rules nach /etc/udev/rules.d/ kopieren, "
    "\"udevadm control --reload-rules\" ausführen und den Adapter neu einstecken.",
    "Adapter an USB %s wird von einem anderen Programm benutzt.",
    "Adapter an USB %s: Zugriff verweigert.",
    "Block %d auch nach %d Versuchen fehlerhaft",
    "Fehler: Datei %s enthält keine Daten für den Programmbereich",
    "aus %s kann nicht gelesen werden",
    "nach %s kann nicht geschrieben werden",
    "Kalibrierung abgebrochen, Senden an den Taster fehlgeschlagen!",
    "Kalibrierung abgebrochen, keine oder falsche Antwort! Der Taster läuft jetzt mit Reaktion "
    "[schnell].",
    "Kein Adapter geöffnet! Bitte zuerst verbinden.",
};

TEST(CatalogFileTest, HoldsTheHeaderThe131ListedMessagesAndTheAddedOnesInByteOrder) {
    const MoFile mo = ReadCatalog();
    ASSERT_GE(mo.bytes.size(), 28u) << "catalog missing beside the program";
    EXPECT_EQ(mo.Word(0), 0x950412deu);  // little-endian magic
    EXPECT_EQ(mo.Word(4), 0u);           // format revision
    ASSERT_EQ(mo.Count(), 132u + std::size(kAddedMessages));
    EXPECT_GT(mo.Word(20), 0u) << "no hash table";

    // The header is the translation of the empty message ID, which sorts first.
    EXPECT_EQ(mo.Original(0), "");
    const std::string header = mo.Translation(0);
    for (const char* field : {"MIME-Version: 1.0\n", "Content-Type: text/plain; charset=UTF-8\n",
                              "Content-Transfer-Encoding: 8bit\n"})
        EXPECT_NE(header.find(field), std::string::npos) << field;

    std::vector<std::string> originals;
    for (std::uint32_t i = 1; i < mo.Count(); ++i) {
        EXPECT_LT(mo.Original(i - 1), mo.Original(i)) << "at message " << i;
        EXPECT_FALSE(mo.Translation(i).empty()) << mo.Original(i);
        originals.push_back(mo.Original(i));
    }
    for (const char* added : kAddedMessages)
        EXPECT_NE(std::find(originals.begin(), originals.end(), added), originals.end()) << added;
}

}  // namespace
}  // namespace ombrel
