/*
 * Checks the compiled English catalog beside the built program against the GNU MO layout, reading
 * the bytes directly rather than going through gettext. MoFile holds the whole file and decodes it
 * on demand. Word reads one little-endian 32-bit value. String follows a table entry of length and
 * offset into the bytes. Count, Original and Translation take the message count and the two table
 * offsets from header words 8, 12 and 16. ReadCatalog loads the file, and the single test checks
 * the header, the strict byte order of the IDs, non-empty translations and the presence of every
 * text in kAddedMessages; every read is bounds-checked, so a truncated catalog throws
 * std::out_of_range.
 */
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
    // The entire catalog file as read, or an empty string when it could not be read; every offset
    // below indexes directly into it.
    std::string bytes;

    // Builds the value from the highest of the four bytes down, so the byte at offset ends up
    // lowest. Example: bytes 01 02 00 00 give 0x00000201, that is 513. It throws std::out_of_range
    // when fewer than four bytes remain.
    std::uint32_t Word(std::size_t offset) const {
        if (offset + 4 > bytes.size()) throw std::out_of_range("word beyond the file");
        std::uint32_t value = 0;
        // The cast to unsigned char stops a byte such as 0xDE from sign-extending where char is
        // signed, which would set the upper bits of value.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
        return value;
    }
    // Each table entry is eight bytes: a 32-bit length at table + 8 * index, then a 32-bit file
    // offset. The result holds exactly length bytes, so any terminator after the text is not
    // included.
    std::string String(std::size_t table, std::uint32_t index) const {
        const std::uint32_t length = Word(table + 8 * index);
        const std::uint32_t offset = Word(table + 8 * index + 4);
        // Widening offset to size_t before adding stops a large offset plus length from wrapping
        // in 32 bits and slipping past the check.
        if (std::size_t(offset) + length > bytes.size())
            throw std::out_of_range("string beyond the file");
        return bytes.substr(offset, length);
    }
    // In the MO header, word 8 holds the number of messages, word 12 the offset of the originals
    // table and word 16 the offset of the translations table. Entry i of one table pairs with
    // entry i of the other.
    std::uint32_t Count() const { return Word(8); }
    std::string Original(std::uint32_t i) const { return String(Word(12), i); }
    std::string Translation(std::uint32_t i) const { return String(Word(16), i); }
};

// Reads the file in binary mode. A missing or unreadable file leaves the stream failed, so the
// iterator range is empty and the test's size check reports it.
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
    // The command line.
    "Ungültige Prüferkürzel: %s (ein bis drei Buchstaben)",
    "Ungültiges Datum: %s (JJJJ-MM-TT)",
    "Referenzwerte abgleichen; beim ersten Mal Datum und Prüfer speichern",
    "Kürzel des Prüfers, bis zu drei Zeichen",
    "Kalibrierdatum JJJJ-MM-TT (Vorgabe: heute)",
    "Ungültiger Wert für %s: %s (0 bis %d)",
    "%d von %d Adressen ohne gültige Antwort.",
    "Adresse %d enthält %d statt %d.",
    "Einzelne Bytes des Geräte-EEPROMs",
    "Bytes ADDR bis TO lesen",
    "Adresse 0-255",
    "Letzte Adresse (Vorgabe: ADDR)",
    "Ein Byte schreiben und zurücklesen",
    "Adresse 0-253",
    "Wert 0-255",
    "Datei %s kann nicht gelesen werden",
    "Update nicht bestätigt (--yes fehlt).",
    "Update: %d Blöcke in %ld s programmiert.",
    "Programmierung erfolgreich!",
    "Adapter %lu lässt sich nicht öffnen.",
    "Firmware aus einer Intel-HEX-Datei in das Gerät laden",
    "Firmware-Datei (.hex)",
    "Nicht nachfragen",
    "Block %d von %d, noch %s",
    "HEX-Datei wie beim Update lesen und zusammenfassen, ohne Gerät",
    "Das Programmabbild (14848 Bytes) in diese Datei schreiben",
    "Kein Adapter gefunden.",
    "Adapter mit Port-ID und Chiptyp auflisten",
    "Gerät auslesen: Einstellungen, Kennung, Referenzen und Messwerte",
    "Die Einstellungen zusätzlich als Einstellungsdatei speichern",
    "Beschreibung in der Einstellungsdatei",
    "Ungültige Port-ID: %s",
    "Kein Adapter mit der Port-ID %s gefunden.",
    "[j/N]",
    "Version und Kennung des Geräts lesen",
    "Kalibrierdatum, Prüfer und Zähler des Geräts lesen",
    "--count und --interval dürfen nicht negativ sein.",
    "Laufende Abfrage: Pegel und Zustand je Zeile, bis Strg-C",
    "Nach so vielen Abfragen enden (0: nie)",
    "Abstand der Abfragen in ms (Vorgabe 400)",
    "Mit --json eine Zeile JSON je Abfrage (JSON Lines, null ohne Antwort) und zum Schluss eine "
    "Zeile mit der Bilanz: die einzige Ausgabe, die nicht ein einziges JSON-Dokument ist.",
    "Das Gerät hat %d von 16 Werten nicht übernommen.",
    "Einstellungsdatei übertragen und durch erneutes Auslesen prüfen",
    "Einstellungsdatei (.ini)",
    "Einrichten von Taster-Geräten über einen Dongle, ohne Fenster",
    "Rückgabewerte: 0 Erfolg; 1 das Gerät hat geantwortet, der Vorgang ist aber fehlgeschlagen; 2 "
    "Aufruf- oder Dateifehler; 3 kein Adapter, unbekannte Port-ID oder Zugriff verweigert; 4 keine "
    "oder falsche Antwort vom Gerät.",
    "Version ausgeben und beenden",
    "Diese Hilfe ausgeben und beenden",
    "Port-ID des Adapters (Vorgabe: der erste)",
    "Ergebnisse als ein JSON-Dokument ausgeben (watch: eine JSON-Zeile je Abfrage)",
    "Simuliertes Gerät; mit =DATEI.json wird sein Zustand dort geladen und gespeichert",
    "Gerät am Ende im Kommunikationsmodus lassen",
    "Protokoll und Datenverkehr ausgeben",
    "Keine Fortschrittsanzeige",
    "Unbekannter oder fehlender Befehl; siehe ombrel --help",
    "Datei %s: der Eintrag %s fehlt",
    "Datei %s: %s=%s ist kein gültiger Wert (0 bis %d)",
    "Datei %s nicht gefunden",
    "Datei %s enthält keinen Abschnitt [%s]",
    // The adapter backends.
    "Adapter-Bibliothek: libftdi (Vorgabe unter Linux) oder d2xx (FTDIs D2XX-Treiber, Vorgabe "
    "unter Windows); ohne die Option gilt OMBREL_BACKEND",
    "Unbekanntes Adapter-Backend \"%s\" (möglich: libftdi, d2xx).",
    "Diese Ausgabe des Programms enthält kein libftdi; bitte d2xx wählen.",
    "Der FTDI-D2XX-Treiber ist nicht installiert (erhältlich bei "
    "https://ftdichip.com/drivers/d2xx-drivers/).",
    // The adapter's own EEPROM: check, setup, restore.
    "Sicherung zurückgeschrieben und geprüft.",
    "Adapter eingerichtet: CBUS2 und CBUS3 sind I/O; geprüft.",
    "Sicherung: %s",
    "Antwortet das Gerät weiterhin nicht, den Adapter einmal abziehen und wieder einstecken.",
    "Nichts zu tun: der Adapter ist schon so eingerichtet.",
    "Kein Adapter mit der Port-ID %lu gefunden.",
    "Das EEPROM des Adapters ist nicht lesbar.",
    "Unbekannter Chip: nur FT232R und FT-X werden eingerichtet.",
    "Das EEPROM des Adapters ist leer; daran wird nichts geändert. Mit dem Werkzeug des "
    "Herstellers neu beschreiben oder den Adapter tauschen.",
    "Die Prüfsumme des Adapter-EEPROMs ist falsch; daran wird nichts geändert. Eine Sicherung mit "
    "\"ombrel adapter restore\" zurückschreiben oder den Adapter tauschen.",
    "Die Datei ist keine gültige Sicherung dieses Adapters.",
    "Die Sicherung konnte nicht geschrieben werden; nichts geändert.",
    "Nicht bestätigt (--yes fehlt); nichts geändert.",
    "Dieses Adapter-Backend kann das EEPROM nicht schreiben; nichts geändert (--backend libftdi "
    "wählen).",
    "Schreiben bei Wort 0x%02X abgebrochen (Adapter abgezogen?). Den Adapter wieder einstecken und "
    "\"ombrel adapter restore --port %lu %s\" ausführen.",
    "Der Adapter ist nach dem Neustart nicht wieder da; abziehen, wieder einstecken und mit "
    "\"ombrel adapters\" prüfen. Sicherung: %s",
    "Der Adapter hat das Geschriebene nicht behalten (Nachbau?). Sicherung: %s",
    "Bitte den Adapter mit --port angeben (siehe \"ombrel adapters\").",
    "Adapter %lu (%s, Seriennummer %s): EEPROM-Wörter %s werden geschrieben. Fortfahren?",
    "Das EEPROM eines Adapters einrichten",
    "CBUS2 und CBUS3 auf I/O stellen, sonst nichts (mit Sicherung)",
    "Eine Sicherung des Adapter-EEPROMs zurückschreiben",
    "Sicherungsdatei",
    "Ordner für die Sicherung (Vorgabe: der aktuelle)",
    "bereit",
    "nicht eingerichtet (CBUS2/CBUS3 nicht I/O) - Abhilfe: \"ombrel adapter setup --port %lu\"",
    "EEPROM leer - der Adapter hat keine Einstellungen; mit dem Werkzeug des Herstellers neu "
    "beschreiben oder den Adapter tauschen",
    "EEPROM beschädigt (Prüfsumme falsch) - eine Sicherung mit \"ombrel adapter restore\" "
    "zurückschreiben oder den Adapter tauschen",
    "unbekannter Chip - nur FT232R und FT-X tragen ein Gerät",
    "EEPROM nicht lesbar",
    "Adapter prüfen: Chip, Seriennummer, CBUS2/CBUS3 und was zu tun ist",
    "Adapter %lu: CBUS2/CBUS3 sind %s/%s statt I/O; so kann das Programm das Gerät nicht schalten. "
    "Abhilfe: \"ombrel adapter setup --port %lu\".",
    "Abhilfe: Die udev-Regel ist installiert (%s). Den Adapter neu einstecken oder \"sudo udevadm "
    "control --reload-rules && sudo udevadm trigger\" ausführen; für Zugriff ohne Sitzung am "
    "Rechner (ssh) den Benutzer in die Gruppe plugdev aufnehmen (\"sudo usermod -aG plugdev "
    "$USER\", dann neu anmelden).",
    // The production station and check.
    "Abgebrochen (Strg+C) vor dem Start: das Gerät wurde nicht berührt.",
    "Mit mehreren Adaptern (--port all oder eine Liste): 0, wenn jeder Adapter erfolgreich war, "
    "sonst der Rückgabewert des ersten fehlgeschlagenen Adapters in der Reihenfolge der Port-IDs.",
    "%s: Datei %u, Gerät %u",
    "Von der Datei weichen %d Einstellungen ab.",
    "Alle Einstellungen stimmen mit der Datei überein.",
    "Einstellungen des Geräts mit einer Einstellungsdatei vergleichen, ohne zu schreiben",
    "Abgebrochen (Strg+C): die Einstellungen sind vielleicht nur zum Teil geschrieben; bitte "
    "erneut schreiben.",
    "Abgebrochen (Strg+C): die Firmware ist vielleicht unvollständig; bitte erneut flashen.",
    "Abgebrochen (Strg+C): der Abgleich ist vielleicht unvollständig; bitte erneut kalibrieren.",
    "Abgebrochen (Strg+C): das Byte ist vielleicht nicht geschrieben.",
    "Abgebrochen (Strg+C): am Gerät wurde nichts geändert.",
    "läuft",
    "Der Eintrag ins Stationsprotokoll ist fehlgeschlagen.",
    "Stationsprotokoll %s lässt sich nicht öffnen: %s",
    "%s arbeitet mit einem Adapter; --port all und Listen gelten für read, write, check, version, "
    "info, flash, eeprom und calibrate.",
    "Fehler %d: %s",
    "%d von %d Adaptern fehlgeschlagen, zuerst %lu: %s",
    "Port-ID des Adapters (Vorgabe: der erste); all für jeden Adapter, oder mehrere Port-IDs durch "
    "Kommas getrennt oder mit wiederholter Option: dann auf allen zugleich",
    "Stationsprotokoll: je Adapter und Befehl eine JSON-Zeile an DATEI anhängen",
    "Mit --simulate: so viele simulierte Adapter mit je einem Gerät (1-32); die Zustandsdatei hält "
    "jedes Gerät unter seiner Port-ID",
};

// The 132 expected entries are the header plus the 131 listed messages, and the texts in
// kAddedMessages come on top. Example: with 10 added texts, Count must be 142.
TEST(CatalogFileTest, HoldsTheHeaderThe131ListedMessagesAndTheAddedOnesInByteOrder) {
    const MoFile mo = ReadCatalog();
    // 28 bytes is the fixed seven-word MO header this test reads from. Asserting first stops the
    // test with a readable message instead of an out_of_range exception from Word.
    ASSERT_GE(mo.bytes.size(), 28u) << "catalog missing beside the program";
    EXPECT_EQ(mo.Word(0), 0x950412deu);  // little-endian magic
    EXPECT_EQ(mo.Word(4), 0u);           // format revision
    ASSERT_EQ(mo.Count(), 132u + std::size(kAddedMessages));
    // Word(20) is the hash table size in the MO header; zero means the catalog carries no hash
    // table.
    EXPECT_GT(mo.Word(20), 0u) << "no hash table";

    // The header is the translation of the empty message ID, which sorts first.
    EXPECT_EQ(mo.Original(0), "");
    // Each field is searched for with its trailing newline, so it must appear as a complete header
    // line.
    const std::string header = mo.Translation(0);
    for (const char* field : {"MIME-Version: 1.0\n", "Content-Type: text/plain; charset=UTF-8\n",
                              "Content-Transfer-Encoding: 8bit\n"})
        EXPECT_NE(header.find(field), std::string::npos) << field;

    std::vector<std::string> originals;
    // Starts at 1 so each ID is compared with its predecessor. The header entry at 0 is already
    // checked and is kept out of originals.
    for (std::uint32_t i = 1; i < mo.Count(); ++i) {
        // std::string compares characters as unsigned char, so this is raw byte order, the order
        // an MO reader's binary search expects. The strict comparison also rejects duplicate IDs
        // and leaves entry 0 as the only empty one.
        EXPECT_LT(mo.Original(i - 1), mo.Original(i)) << "at message " << i;
        EXPECT_FALSE(mo.Translation(i).empty()) << mo.Original(i);
        originals.push_back(mo.Original(i));
    }
    // Each added text must match an ID byte for byte; a text missing from the catalog fails and
    // prints itself.
    for (const char* added : kAddedMessages)
        EXPECT_NE(std::find(originals.begin(), originals.end(), added), originals.end()) << added;
}

}  // namespace
}  // namespace ombrel
