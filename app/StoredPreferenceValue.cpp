#include "StoredPreferenceValue.h"

#include <cstdint>

namespace ombrel {

PreferenceStore::IntValue IntFromStoredValue(const QVariant& stored) {
    bool ok = false;
    const qlonglong n = stored.toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > UINT32_MAX) return {PreferenceStore::Read::WrongType, 0};
    return {PreferenceStore::Read::Ok, static_cast<qint32>(static_cast<quint32>(n))};
}

PreferenceStore::StringValue StringFromStoredValue(const QVariant& stored) {
    if (!stored.canConvert<QString>() || stored.typeId() == QMetaType::QStringList)
        return {PreferenceStore::Read::WrongType, {}};
    return {PreferenceStore::Read::Ok, stored.toString()};
}

}  // namespace ombrel
