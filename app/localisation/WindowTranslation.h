#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

class QObject;
class QMetaObject;

// One-time translation of a window: every text property of the window and of the objects
// below it is looked up in the catalog and replaced by its translation.
namespace ombrel {

// What window translation leaves alone. A class name matches objects of that class and of
// every class derived from it. The object name is never translated, and neither are Qt's
// string properties that are not texts for the user: a widget's styleSheet and
// windowFilePath, a line edit's inputMask, a text edit's html and markdown (its plainText is
// translated), a combo box's currentText (it only mirrors an entry). Fonts are never looked
// at (they are not text properties).
class TranslationExclusions {
public:
    TranslationExclusions();

    // Leaves out the named property of every object of the class.
    void IgnoreClassProperty(QByteArray className, QByteArray propertyName);
    // Leaves out every object of the class entirely, with the objects below it.
    void IgnoreClass(QByteArray className);

    bool IgnoresObject(const QObject& object) const;
    bool IgnoresProperty(const QObject& object, const char* propertyName) const;

private:
    std::vector<std::pair<QByteArray, QByteArray>> ignoredProperties_;
    std::vector<QByteArray> ignoredClasses_;
};

// The catalog's translation of a German text (domain "default"), or the text unchanged
// when the catalog has no entry. An empty text stays empty.
QString TranslateText(const QString& german);

// Translates, once, every readable and writable QString property of `root` and of all
// objects below it in the object tree, and every item of their QStringList properties
// (empty items are skipped). The plainText of a text edit is translated line by line, as
// the lines of a log. Properties whose value has no catalog entry stay unchanged.
// The values are all read before any is written, and a value is written only while the
// property still holds the text that was read: a setter that rebuilds child objects (a
// radio group's items) neither leaves a dangling object to visit nor gets its children's
// texts translated twice. A null root does nothing.
void TranslateComponent(QObject* root, const TranslationExclusions& exclusions);

}  // namespace ombrel
