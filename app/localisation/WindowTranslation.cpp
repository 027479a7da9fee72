#include "app/localisation/WindowTranslation.h"

#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include "locale/Localisation.h"
#include "locale/LookUp.h"

namespace ombrel {
namespace {

bool InheritsClass(const QMetaObject* meta, const QByteArray& className) {
    for (; meta != nullptr; meta = meta->superClass())
        if (className == meta->className()) return true;
    return false;
}

// A text edit's whole content, translated line by line like the lines of a log.
bool IsLineList(const QObject& object, const char* propertyName) {
    return qstrcmp(propertyName, "plainText") == 0 &&
           (object.inherits("QPlainTextEdit") || object.inherits("QTextEdit"));
}

QString TranslateLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (auto& line : lines) line = TranslateText(line);
    return lines.join(QLatin1Char('\n'));
}

QStringList TranslateItems(QStringList items) {
    for (auto& item : items) item = TranslateText(item);
    return items;
}

struct PendingText {
    QPointer<QObject> object;
    QMetaProperty property;
    QVariant original;
    QVariant translated;
};

void Collect(QObject& object, const TranslationExclusions& exclusions,
             std::vector<PendingText>& pending) {
    if (exclusions.IgnoresObject(object)) return;
    const QMetaObject* meta = object.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isReadable() || !property.isWritable()) continue;
        const int type = property.metaType().id();
        if (type != QMetaType::QString && type != QMetaType::QStringList) continue;
        if (exclusions.IgnoresProperty(object, property.name())) continue;

        const QVariant original = property.read(&object);
        QVariant translated;
        if (type == QMetaType::QString) {
            const QString text = original.toString();
            translated =
                IsLineList(object, property.name()) ? TranslateLines(text) : TranslateText(text);
        } else {
            translated = TranslateItems(original.toStringList());
        }
        if (translated != original)
            pending.push_back({QPointer<QObject>(&object), property, original, translated});
    }
    for (QObject* child : object.children()) Collect(*child, exclusions, pending);
}

}  // namespace

TranslationExclusions::TranslationExclusions()
    : ignoredProperties_{{"QObject", "objectName"},     {"QWidget", "styleSheet"},
                         {"QWidget", "windowFilePath"}, {"QLineEdit", "inputMask"},
                         {"QTextEdit", "html"},         {"QTextEdit", "markdown"},
                         {"QComboBox", "currentText"}} {}

void TranslationExclusions::IgnoreClassProperty(QByteArray className, QByteArray propertyName) {
    ignoredProperties_.emplace_back(std::move(className), std::move(propertyName));
}

void TranslationExclusions::IgnoreClass(QByteArray className) {
    ignoredClasses_.push_back(std::move(className));
}

bool TranslationExclusions::IgnoresObject(const QObject& object) const {
    for (const auto& className : ignoredClasses_)
        if (InheritsClass(object.metaObject(), className)) return true;
    return false;
}

bool TranslationExclusions::IgnoresProperty(const QObject& object, const char* propertyName) const {
    for (const auto& [className, property] : ignoredProperties_)
        if (property == propertyName && InheritsClass(object.metaObject(), className)) return true;
    return false;
}

QString TranslateText(const QString& german) {
    // The look-up of the empty message would return the catalog's header, and a text with
    // a NUL would be looked up only up to it.
    if (german.isEmpty() || german.contains(QChar(u'\0'))) return german;
    const QByteArray key = german.toUtf8();
    const char* translated = LookUpMessage(key.constData());
    if (translated == key.constData()) return german;
    return QString::fromUtf8(translated);
}

void TranslateComponent(QObject* root, const TranslationExclusions& exclusions) {
    if (root == nullptr) return;
    std::vector<PendingText> pending;
    Collect(*root, exclusions, pending);
    for (const auto& text : pending) {
        if (text.object.isNull()) continue;
        if (text.property.read(text.object.data()) != text.original) continue;
        text.property.write(text.object.data(), text.translated);
    }
}

}  // namespace ombrel
