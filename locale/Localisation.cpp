#include "locale/Localisation.h"

#include <libintl.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// glibc's look-up cache counter: gettext keeps the results of earlier look-ups until it
// changes, and a change of LANGUAGE alone does not change it.
extern "C" int _nl_msg_cat_cntr;

namespace ombrel {
namespace {

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

void RestoreEnvironment(const char* name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

// With the message locale "C" glibc ignores LANGUAGE and never opens a catalog.
bool IsPlainC(const std::string& locale) {
    return locale == "C" || locale == "POSIX";
}

std::filesystem::path CatalogFile(const std::filesystem::path& folder,
                                  const std::string& language) {
    return folder / language / "LC_MESSAGES" / (std::string(kTextDomain) + ".mo");
}

// The catalog gettext would find for `language`: the full code first, then its first two
// letters.
std::optional<std::filesystem::path> FindCatalog(const std::string& language) {
    const char* bound = ::bindtextdomain(kTextDomain, nullptr);
    if (bound == nullptr || language.empty()) return std::nullopt;
    const std::filesystem::path folder(bound);
    std::vector<std::string> codes{language};
    if (language.size() > 2) codes.push_back(language.substr(0, 2));
    for (const auto& code : codes) {
        std::error_code error;
        const auto file = CatalogFile(folder, code);
        if (std::filesystem::is_regular_file(file, error)) return file;
    }
    return std::nullopt;
}

bool IsUtf8LocaleName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
}

// Message locales to try, best first: the user's own (the empty name), C.UTF-8, then
// English UTF-8 locales the machine may have (common names, then those compiled into
// /usr/lib/locale one folder each).
std::vector<std::string> MessageLocaleCandidates() {
    std::vector<std::string> names{"", "C.UTF-8"};
    for (const char* territory : {"US", "GB", "IE", "AU", "CA", "NZ", "ZA", "IN", "DK", "SG"})
        names.push_back(std::string("en_") + territory + ".UTF-8");
    std::error_code error;
    for (std::filesystem::directory_iterator it("/usr/lib/locale", error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("en_", 0) == 0 && IsUtf8LocaleName(name)) names.push_back(name);
    }
    return names;
}

// The look-up of the empty message returns the header of the catalog in use, and an
// empty text when gettext found none.
bool CatalogAnswers() {
    const char* header = ::dgettext(kTextDomain, "");
    return header != nullptr && *header != '\0';
}

}  // namespace

std::filesystem::path LocaleFolder(const std::filesystem::path& programFolder) {
    // Beside the program first (the build tree, a copied program folder), then where the
    // installed tree keeps it relative to the program's own folder.
    const std::filesystem::path candidates[] = {programFolder / "locale",
                                                programFolder / kInstalledLocale};
    for (const auto& candidate : candidates) {
        std::error_code error;
        auto folder = std::filesystem::absolute(candidate, error);
        if (error) folder = candidate;
        folder = folder.lexically_normal();
        if (std::filesystem::is_regular_file(CatalogFile(folder, "en"), error)) return folder;
    }
    std::error_code error;
    auto folder = std::filesystem::absolute(candidates[0], error);
    if (error) folder = candidates[0];
    return folder.lexically_normal();
}

std::filesystem::path SetUpTextDomain(const std::filesystem::path& programFolder) {
    const auto folder = LocaleFolder(programFolder);
    ::bindtextdomain(kTextDomain, folder.c_str());
    // Without it a translation is converted to the character set of LC_CTYPE, and under
    // "C" every umlaut and ellipsis turns into "?".
    ::bind_textdomain_codeset(kTextDomain, "UTF-8");
    ::textdomain(kTextDomain);
    return folder;
}

LanguageResult UseLanguage(std::string_view language, std::ostream& developerNotes) {
    const std::string code(language);
    const auto catalog = FindCatalog(code);
    if (!catalog) {
        // Whatever the message locale, gettext now finds nothing and answers in German.
        ::setenv("LANGUAGE", code.c_str(), 1);
        ++_nl_msg_cat_cntr;
        return LanguageResult::NoCatalog;
    }

    const char* current = std::setlocale(LC_MESSAGES, nullptr);
    const std::string previousLocale = current != nullptr ? current : "C";
    const auto previousLanguage = Environment("LANGUAGE");

    // LANGUAGE picks the catalog; the message locale only has to be one under which glibc
    // honours LANGUAGE, and the check shows whether it does on this machine.
    ::setenv("LANGUAGE", code.c_str(), 1);
    std::vector<std::string> tried;
    for (const auto& candidate : MessageLocaleCandidates()) {
        const char* chosen = std::setlocale(LC_MESSAGES, candidate.c_str());
        if (chosen == nullptr) continue;
        const std::string name(chosen);
        if (IsPlainC(name) || std::find(tried.begin(), tried.end(), name) != tried.end()) continue;
        tried.push_back(name);
        ++_nl_msg_cat_cntr;
        if (CatalogAnswers()) return LanguageResult::Active;
    }

    std::setlocale(LC_MESSAGES, previousLocale.c_str());
    RestoreEnvironment("LANGUAGE", previousLanguage);
    ++_nl_msg_cat_cntr;

    std::string triedList;
    for (const auto& name : tried) triedList += (triedList.empty() ? "" : ", ") + name;
    developerNotes << "Ombrel-Manager: the catalog " << catalog->string()
                   << " does not answer under any message locale (tried: "
                   << (triedList.empty() ? "none available" : triedList)
                   << "); the texts stay German. Check the catalog, or install an English "
                      "UTF-8 locale such as en_US.UTF-8.\n";
    return LanguageResult::NotAnswering;
}

LanguageResult UseLanguage(std::string_view language) {
    return UseLanguage(language, std::cerr);
}

}  // namespace ombrel
