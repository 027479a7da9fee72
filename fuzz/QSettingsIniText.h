#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace ombrel::fuzz {

// Qt's own string hash takes about half a microsecond on the machines these run on (its AES
// instructions are slow there); the standard library's hash of the same characters does not.
struct NameHash {
    std::size_t operator()(const QString& name) const {
        return std::hash<std::u16string_view>()(
            std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()),
                                static_cast<std::size_t>(name.size())));
    }
};
using StoredValues = std::unordered_map<QString, QVariant, NameHash>;

// The values of a preferences file in QSettings' INI format, read in memory as QSettings
// reads them (Qt keeps its own reader private), keyed as QSettings names them: keys of
// [General] by their name, others as "section/key". Covers what QSettings writes and what a
// damaged file holds of it: sections, key=value lines, ';' comments, %XX in names, quoted
// text (over line ends too), "a, b" lists, backslash escapes (\n, \x20AC, octal, line
// ends), "@ByteArray(...)", "@String(...)", "@Variant(...)" (QDataStream >> QVariant),
// "@Invalid()" and "@@". A later line of the same key wins. Not byte for byte Qt's reader:
// the fuzzing needs the kinds of values a damaged file gives, which this covers.
StoredValues ReadQSettingsIni(QByteArrayView text);

}  // namespace ombrel::fuzz
