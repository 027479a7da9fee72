#include "Keywords.h"

namespace ombrel {

std::vector<Keyword> KeywordsIn(const QString& logText) {
    const QString t = logText.toLower();
    auto has = [&t](const char* word) { return t.contains(QLatin1String(word)); };
    std::vector<Keyword> found;
    if (has("zentrik") && has("no")) found.push_back(Keyword::ConfirmOff);
    if (has("zentrik") && has("yes")) found.push_back(Keyword::ConfirmOn);
    if (has("brask") && has("yes")) found.push_back(Keyword::ServiceOn);
    if (has("brask") && has("no")) found.push_back(Keyword::ServiceOff);
    if (has("murle")) found.push_back(Keyword::ShowEepromWindow);
    if (has("fenk") || has("gorse")) found.push_back(Keyword::RawOutputOn);
    return found;
}

}  // namespace ombrel
