#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "locale/Localisation.h"

// What the localisation layer needs of the platform's gettext; one file per platform
// (GettextGlibc.cpp, GettextMo.cpp), chosen by the build.
namespace ombrel::gettext {

// Binds the text domain to `folder` (absolute), asks for UTF-8 translations and makes the
// domain the default one.
void BindTextDomain(const std::filesystem::path& folder);

// The folder the text domain is bound to, if any.
std::optional<std::filesystem::path> BoundFolder();

// Makes the catalog `catalog` of `language` answer from now on. Unless the result is
// Active, the language in use before stays, and a note for the developer goes to
// `developerNotes`.
LanguageResult UseCatalog(const std::string& language, const std::filesystem::path& catalog,
                          std::ostream& developerNotes);

// No catalog exists for `language`: from now on every look-up answers with its text.
void UseNoCatalog(const std::string& language);

}  // namespace ombrel::gettext
