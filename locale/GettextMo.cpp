#include <atomic>
#include <map>
#include <mutex>
#include <ostream>

#include "dongle/Utf8Path.h"
#include "locale/Gettext.h"
#include "locale/LookUp.h"
#include "locale/MoCatalog.h"

// Where there is no gettext library (Windows) the program reads the catalog itself. Like
// gettext's, the state is the process's: one text domain, its folder, the catalog in use.
namespace ombrel {
namespace {

struct TextDomainState {
    std::mutex mutex;
    std::optional<std::filesystem::path> folder;
    // Catalogs once read stay until the process ends, as under gettext: a text looked up
    // earlier points into its catalog and stays valid after a change of language.
    std::map<std::filesystem::path, MoCatalog> loaded;
    std::atomic<const MoCatalog*> inUse{nullptr};
};

TextDomainState& TextDomain() {
    static TextDomainState state;
    return state;
}

}  // namespace

const char* LookUpMessage(const char* german) {
    const MoCatalog* catalog = TextDomain().inUse.load();
    if (catalog == nullptr) return german;
    const char* translation = catalog->Find(german);
    return translation != nullptr ? translation : german;
}

namespace gettext {

void BindTextDomain(const std::filesystem::path& folder) {
    auto& domain = TextDomain();
    const std::lock_guard lock(domain.mutex);
    domain.folder = folder;
}

std::optional<std::filesystem::path> BoundFolder() {
    auto& domain = TextDomain();
    const std::lock_guard lock(domain.mutex);
    return domain.folder;
}

void UseNoCatalog(const std::string&) {
    TextDomain().inUse.store(nullptr);
}

LanguageResult UseCatalog(const std::string&, const std::filesystem::path& catalog,
                          std::ostream& developerNotes) {
    auto& domain = TextDomain();
    const std::lock_guard lock(domain.mutex);
    auto found = domain.loaded.find(catalog);
    if (found == domain.loaded.end()) {
        auto read = MoCatalog::Load(catalog);
        if (read) found = domain.loaded.emplace(catalog, std::move(*read)).first;
    }
    // The empty message finds the header; a catalog without one is not taken, as gettext
    // would not take it.
    const char* header = found != domain.loaded.end() ? found->second.Find("") : nullptr;
    if (header == nullptr || *header == '\0') {
        developerNotes << "Ombrel-Manager: the catalog " << Utf8String(catalog)
                       << " cannot be read as a message catalog; the texts stay German. Check "
                          "the catalog.\n";
        return LanguageResult::NotAnswering;
    }
    domain.inUse.store(&found->second);
    return LanguageResult::Active;
}

}  // namespace gettext
}  // namespace ombrel
