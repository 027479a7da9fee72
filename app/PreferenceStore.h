#pragma once

#include <QString>
#include <optional>

namespace ombrel {

// A per-user store of named 32-bit integers and strings under one key. The program keeps
// it in QSettings; tests use a recorder. Each read says whether the value was there and
// whether it had the right type.
class PreferenceStore {
public:
    enum class Read { Absent, Ok, WrongType };
    struct IntValue {
        Read state = Read::Absent;
        qint32 value = 0;
    };
    struct StringValue {
        Read state = Read::Absent;
        QString value;
    };

    virtual ~PreferenceStore() = default;
    // Creates the (empty) key when it is not there yet and leaves an existing one alone.
    // A store that exists from the start has nothing to create.
    virtual void createKeyIfAbsent() {}
    virtual IntValue readInt(const QString& name) = 0;
    virtual StringValue readString(const QString& name) = 0;
    virtual void writeInt(const QString& name, qint32 value) = 0;
    virtual void writeString(const QString& name, const QString& value) = 0;
    // Makes sure everything written has reached the store.
    virtual void flush() = 0;
};

}  // namespace ombrel
