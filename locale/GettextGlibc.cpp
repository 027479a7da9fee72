#include <libintl.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <ostream>
#include <system_error>
#include <vector>

#include "locale/Gettext.h"
#include "locale/LookUp.h"

// glibc's look-up cache counter: gettext keeps the results of earlier look-ups until it
// changes, and a change of LANGUAGE alone does not change it.
extern "C" int _nl_msg_cat_cntr;

namespace ombrel {

const char* LookUpMessage(const char* german) {
    return ::dgettext(kTextDomain, german);
}

namespace gettext {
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

void BindTextDomain(const std::filesystem::path& folder) {
    ::bindtextdomain(kTextDomain, folder.c_str());
    // Without it a translation is converted to the character set of LC_CTYPE, and under
    // "C" every umlaut and ellipsis turns into "?".
    ::bind_textdomain_codeset(kTextDomain, "UTF-8");
    ::textdomain(kTextDomain);
}

std::optional<std::filesystem::path> BoundFolder() {
    const char* bound = ::bindtextdomain(kTextDomain, nullptr);
    if (bound == nullptr) return std::nullopt;
    return std::filesystem::path(bound);
}

void UseNoCatalog(const std::string& language) {
    // Whatever the message locale, gettext now finds nothing and answers in German.
    ::setenv("LANGUAGE", language.c_str(), 1);
    ++_nl_msg_cat_cntr;
}

LanguageResult UseCatalog(const std::string& language, const std::filesystem::path& catalog,
                          std::ostream& developerNotes) {
    const char* current = std::setlocale(LC_MESSAGES, nullptr);
    const std::string previousLocale = current != nullptr ? current : "C";
    const auto previousLanguage = Environment("LANGUAGE");

    // LANGUAGE picks the catalog; the message locale only has to be one under which glibc
    // honours LANGUAGE, and the check shows whether it does on this machine.
    ::setenv("LANGUAGE", language.c_str(), 1);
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
    developerNotes << "Ombrel-Manager: the catalog " << catalog.string()
                   << " does not answer under any message locale (tried: "
                   << (triedList.empty() ? "none available" : triedList)
                   << "); the texts stay German. Check the catalog, or install an English "
                      "UTF-8 locale such as en_US.UTF-8.\n";
    return LanguageResult::NotAnswering;
}

}  // namespace gettext
}  // namespace ombrel
