#pragma once

#include <QString>
#include <vector>

namespace ombrel {

// The hidden service switches a technician types into the log.
enum class Keyword { ConfirmOff, ConfirmOn, ServiceOn, ServiceOff, ShowEepromWindow, RawOutputOn };

// Every keyword found in the log's whole text, in the order they take effect. Several can
// fire on one key press: clearing the log does not change the text they were found in.
std::vector<Keyword> KeywordsIn(const QString& logText);

}  // namespace ombrel
