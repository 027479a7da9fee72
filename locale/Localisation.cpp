/*
 * Finds the catalog folder, binds the text domain to it and switches the language of later
 * look-ups through the platform's gettext layer. SetUpTextDomain must run first: FindCatalog asks
 * BoundFolder for the folder, and without a binding UseLanguage finds no catalog and reports
 * NoCatalog. A catalog that is found goes to UseCatalog; otherwise UseNoCatalog is called.
 */
#include "locale/Localisation.h"

#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "locale/Gettext.h"

namespace ombrel {
namespace {

std::filesystem::path CatalogFile(const std::filesystem::path& folder,
                                  const std::string& language) {
    // For the folder /opt/x/locale and "en" this gives /opt/x/locale/en/LC_MESSAGES/default.mo.
    return folder / language / "LC_MESSAGES" / (std::string(kTextDomain) + ".mo");
}

// The catalog gettext would find for `language`: the full code first, then its first two
// letters.
std::optional<std::filesystem::path> FindCatalog(const std::string& language) {
    const auto folder = gettext::BoundFolder();
    if (!folder || language.empty()) return std::nullopt;
    std::vector<std::string> codes{language};
    // For "en_GB" the codes tried are "en_GB", then "en". A code of two letters or fewer is tried
    // alone.
    if (language.size() > 2) codes.push_back(language.substr(0, 2));
    for (const auto& code : codes) {
        std::error_code error;
        const auto file = CatalogFile(*folder, code);
        if (std::filesystem::is_regular_file(file, error)) return file;
    }
    return std::nullopt;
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
        // If no absolute path can be formed, the candidate is kept as given.
        if (error) folder = candidate;
        folder = folder.lexically_normal();
        // The English catalog marks the folder: a candidate is taken only when en's catalog is a
        // regular file there.
        if (std::filesystem::is_regular_file(CatalogFile(folder, "en"), error)) return folder;
    }
    // Neither candidate holds it, so the folder beside the program is returned anyway.
    std::error_code error;
    auto folder = std::filesystem::absolute(candidates[0], error);
    if (error) folder = candidates[0];
    return folder.lexically_normal();
}

std::filesystem::path SetUpTextDomain(const std::filesystem::path& programFolder) {
    const auto folder = LocaleFolder(programFolder);
    gettext::BindTextDomain(folder);
    return folder;
}

LanguageResult UseLanguage(std::string_view language, std::ostream& developerNotes) {
    const std::string code(language);
    const auto catalog = FindCatalog(code);
    if (!catalog) {
        gettext::UseNoCatalog(code);
        return LanguageResult::NoCatalog;
    }
    return gettext::UseCatalog(code, *catalog, developerNotes);
}

LanguageResult UseLanguage(std::string_view language) {
    return UseLanguage(language, std::cerr);
}

}  // namespace ombrel
