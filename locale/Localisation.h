#pragma once

#include <filesystem>
#include <iosfwd>
#include <string_view>

// The program's thin layer over gettext (glibc's on Linux, the program's own reader of the
// catalog on Windows): where the catalogs live and which language they are read in. The
// look-up itself is `_` (dongle/Text.h).
namespace ombrel {

// The one text domain of the program.
inline constexpr char kTextDomain[] = "default";

// Where an installed program keeps its catalogs, relative to its own folder (bin).
inline constexpr char kInstalledLocale[] = "../share/ombrel-manager/locale";

// The folder holding the catalogs, as an absolute path (a relative program folder is taken
// relative to the current working directory): `locale` in the program's folder, or else
// kInstalledLocale when the English catalog is there; `locale` when neither holds it.
std::filesystem::path LocaleFolder(const std::filesystem::path& programFolder);

// Binds the text domain to LocaleFolder(programFolder) and its codeset to UTF-8, and makes
// it the default domain. The binding is absolute, so a later change of the working
// directory does not lose the catalog. Returns the folder bound. Can run before or after
// the QApplication exists.
std::filesystem::path SetUpTextDomain(const std::filesystem::path& programFolder);

enum class LanguageResult {
    Active,       // the catalog of the language answers look-ups from now on
    NoCatalog,    // no catalog for the language: texts stay German, nothing is reported
    NotAnswering  // a catalog is there but gettext cannot be made to use it (see notes)
};

// Makes `language` (for example "en"; "en_GB" falls back to "en") the language of every
// later look-up, whatever the user's locale. Run it after the QApplication is constructed
// (its constructor resets the process locale) and on the GUI thread (on Linux it sets the
// process locale of LC_MESSAGES and the environment variable LANGUAGE). When a catalog exists but
// does not answer, a note for the developer goes to `developerNotes` and the previous
// message locale is restored.
LanguageResult UseLanguage(std::string_view language, std::ostream& developerNotes);

// The same, with the notes going to standard error.
LanguageResult UseLanguage(std::string_view language);

}  // namespace ombrel
