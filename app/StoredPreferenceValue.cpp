#include "StoredPreferenceValue.h"

#include <cstdint>

namespace ombrel {
namespace {

// The registry's REG_DWORD and REG_QWORD reach QSettings as integers, as does an integer that
// an INI file holds as "@Variant(...)". Qt would turn any of them into text; as a text
// preference they are of the wrong type all the same. Digits stored as text stay text.
bool IsInteger(const QVariant& stored) {
    switch (stored.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return true;
        default:
            return false;
    }
}

}  // namespace

PreferenceStore::IntValue IntFromStoredValue(const QVariant& stored) {
    bool ok = false;
    const qlonglong n = stored.toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > UINT32_MAX) return {PreferenceStore::Read::WrongType, 0};
    return {PreferenceStore::Read::Ok, static_cast<qint32>(static_cast<quint32>(n))};
}

PreferenceStore::StringValue StringFromStoredValue(const QVariant& stored) {
    if (!stored.canConvert<QString>() || stored.typeId() == QMetaType::QStringList ||
        IsInteger(stored))
        return {PreferenceStore::Read::WrongType, {}};
    return {PreferenceStore::Read::Ok, stored.toString()};
}

}  // namespace ombrel
