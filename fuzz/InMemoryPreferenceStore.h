#pragma once

#include <utility>

#include "app/PreferenceStore.h"
#include "app/StoredPreferenceValue.h"
#include "fuzz/QSettingsIniText.h"

namespace ombrel::fuzz {

// Preferences held in memory as the values a store hands out, read by the rules every store
// of the program reads by. A write keeps the value as written, as QSettings does until it
// is read back from its file.
class InMemoryPreferenceStore final : public PreferenceStore {
public:
    explicit InMemoryPreferenceStore(StoredValues values) : values_(std::move(values)) {}

    IntValue readInt(const QString& name) override {
        const auto found = values_.find(name);
        if (found == values_.end()) return {};
        return IntFromStoredValue(found->second);
    }
    StringValue readString(const QString& name) override {
        const auto found = values_.find(name);
        if (found == values_.end()) return {};
        return StringFromStoredValue(found->second);
    }
    void writeInt(const QString& name, qint32 value) override {
        values_.insert_or_assign(name, QVariant(value));
    }
    void writeString(const QString& name, const QString& value) override {
        values_.insert_or_assign(name, QVariant(value));
    }
    void flush() override {}

private:
    StoredValues values_;
};

}  // namespace ombrel::fuzz
