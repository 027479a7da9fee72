#pragma once

#include <QMap>
#include <QStringList>
#include <QVariant>

#include "app/PreferenceStore.h"

namespace ombrel::testing {

// Preferences in memory, with the order of every write, to check what the program stores
// and when. `values` can be seeded with values of the wrong type.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    QMap<QString, QVariant> values;
    QStringList writes;
    bool keyExists = false;

    void createKeyIfAbsent() override { keyExists = true; }

    IntValue readInt(const QString& name) override {
        if (!values.contains(name)) return {};
        const QVariant v = values.value(name);
        if (v.typeId() != QMetaType::Int) return {Read::WrongType, 0};
        return {Read::Ok, v.toInt()};
    }
    StringValue readString(const QString& name) override {
        if (!values.contains(name)) return {};
        const QVariant v = values.value(name);
        if (v.typeId() != QMetaType::QString) return {Read::WrongType, {}};
        return {Read::Ok, v.toString()};
    }
    void writeInt(const QString& name, qint32 value) override {
        values[name] = value;
        writes << name;
        keyExists = true;
    }
    void writeString(const QString& name, const QString& value) override {
        values[name] = value;
        writes << name;
        keyExists = true;
    }
    void flush() override {}
};

}  // namespace ombrel::testing
