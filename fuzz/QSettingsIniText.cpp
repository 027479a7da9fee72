#include "fuzz/QSettingsIniText.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <string>

namespace ombrel::fuzz {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct IniLine {
    QByteArrayView text;
    qsizetype equals = -1;  // the first '=' outside quotes
};

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// Reads a text's lines in order, each without the blanks before it. A line ends at a line
// end outside quotes; a backslash takes the character after it (a line end too) into the
// line; a ';' outside quotes starts a comment up to the line end. A line without quotes and
// backslashes (most are) is cut by Qt's byte search instead of byte by byte: every compare
// in this code is one more the fuzzer records and weighs for every input.
class LineReader {
public:
    explicit LineReader(QByteArrayView text) : text_(text) {}

    bool Next(IniLine& line) {
        const qsizetype size = text_.size();
        for (;;) {
            while (pos_ < size && (IsBlank(text_[pos_]) || IsLineEnd(text_[pos_]))) ++pos_;
            if (pos_ >= size) return false;
            if (text_[pos_] != ';') break;
            pos_ = LineEnd();
        }
        const QByteArrayView rest = text_.first(LineEnd()).sliced(pos_);
        if (!rest.contains('"') && !rest.contains('\\')) {
            const qsizetype comment = rest.indexOf(';');
            line.text = comment < 0 ? rest : rest.first(comment);
            line.equals = line.text.indexOf('=');
            pos_ += line.text.size();
            return true;
        }
        const qsizetype start = pos_;
        bool inQuotes = false;
        line.equals = -1;
        while (pos_ < size) {
            const char c = text_[pos_];
            if ((IsLineEnd(c) || c == ';') && !inQuotes) break;
            ++pos_;
            if (c == '=' && !inQuotes && line.equals < 0) line.equals = pos_ - 1 - start;
            if (c == '"') inQuotes = !inQuotes;
            if (c == '\\' && pos_ < size) {
                const char next = text_[pos_++];
                // "\r\n" and "\n\r" count as one line end.
                if (pos_ < size && IsLineEnd(next) && IsLineEnd(text_[pos_]) && text_[pos_] != next)
                    ++pos_;
            }
        }
        line.text = text_.sliced(start, pos_ - start);
        return true;
    }

private:
    // The first '\n' or '\r' from here on, or the end.
    qsizetype LineEnd() { return std::min(Next('\n', nextLf_), Next('\r', nextCr_)); }

    // Each search starts where the last one for the same byte found it, if that is still
    // ahead, so no byte is searched twice.
    qsizetype Next(char c, qsizetype& found) {
        if (found < pos_) {
            const qsizetype at = text_.sliced(pos_).indexOf(c);
            found = at < 0 ? text_.size() : pos_ + at;
        }
        return found;
    }

    QByteArrayView text_;
    qsizetype pos_ = 0;
    qsizetype nextLf_ = -1;
    qsizetype nextCr_ = -1;
};

// "%XX" and "%UXXXX" stand for one character, '\' for '/'.
QString UnescapedName(QByteArrayView name) {
    if (!name.contains('%') && !name.contains('\\')) return QString::fromUtf8(name);
    const QString text = QString::fromUtf8(name);
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            result += u'/';
            continue;
        }
        if (c == u'%' && i + 1 < text.size()) {
            const bool wide = text.at(i + 1) == u'U';
            const qsizetype first = i + (wide ? 2 : 1);
            const qsizetype digits = wide ? 4 : 2;
            bool ok = false;
            const ushort code =
                first + digits <= text.size() ? text.mid(first, digits).toUShort(&ok, 16) : 0;
            if (ok) {
                result += QChar(code);
                i = first + digits - 1;
                continue;
            }
        }
        result += c;
    }
    return result;
}

void DropTrailingBlanks(QString& s, qsizetype keep) {
    while (s.size() > keep && (s.back() == u' ' || s.back() == u'\t')) s.chop(1);
}

// The text of a value, or its items when it is a list ("a, b"; a comma in quotes is text).
struct UnescapedValue {
    QString text;       // when no list
    QStringList items;  // when a list
    bool isList = false;
};

QByteArrayView WithoutBlanksAround(QByteArrayView s) {
    while (!s.isEmpty() && IsBlank(s.front())) s = s.sliced(1);
    while (!s.isEmpty() && IsBlank(s.back())) s.chop(1);
    return s;
}

// The text between escapes, quotes and commas is UTF-8, decoded as one stream: a character
// may be split by an escape, and an unfinished one at the end is left out.
UnescapedValue Unescaped(QByteArrayView raw) {
    UnescapedValue out;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Most values have no escape, quote or comma: their text is all there is.
    if (!raw.contains('\\') && !raw.contains('"') && !raw.contains(',')) {
        out.text = QStringDecoder(QStringDecoder::Utf8)(WithoutBlanksAround(raw));
        return out;
    }
    QString current;
    bool inQuotes = false;
    bool quoted = false;  // the current item had quotes: its blanks are its own
    qsizetype keep = 0;   // blanks before here came from escapes and stay
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < raw.size() && IsBlank(raw[i])) ++i;
    };
    skipBlanks();
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\\') {
            ++i;
            if (i >= raw.size()) break;
            const char e = raw[i++];
            static constexpr char kFrom[] = "abfnrtv\"?'\\";
            static constexpr char kTo[] = "\a\b\f\n\r\t\v\"?'\\";
            if (const char* hit = std::char_traits<char>::find(kFrom, sizeof kFrom - 1, e)) {
                current += QLatin1Char(kTo[hit - kFrom]);
            } else if (e == 'x' || (e >= '0' && e <= '7')) {
                const int base = e == 'x' ? 16 : 8;
                char16_t code = e == 'x' ? 0 : static_cast<char16_t>(e - '0');
                bool any = e != 'x';
                while (i < raw.size()) {
                    const int d = HexDigit(raw[i]);
                    if (d < 0 || d >= base) break;
                    code = static_cast<char16_t>(code * base + d);
                    any = true;
                    ++i;
                }
                if (any) current += QChar(code);
            } else if (IsLineEnd(e) && i < raw.size() && IsLineEnd(raw[i]) && raw[i] != e) {
                ++i;  // an escaped line end of two characters
            }
            keep = current.size();
            continue;
        }
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) skipBlanks();
            continue;
        }
        if (c == ',' && !inQuotes) {
            if (!quoted) DropTrailingBlanks(current, keep);
            out.items << current;
            out.isList = true;
            current.clear();
            quoted = false;
            keep = 0;
            ++i;
            skipBlanks();
            continue;
        }
        qsizetype j = i + 1;
        while (j < raw.size() && raw[j] != '\\' && raw[j] != '"' && raw[j] != ',') ++j;
        current += utf8(raw.sliced(i, j - i));
        i = j;
    }
    if (!quoted) DropTrailingBlanks(current, keep);
    if (out.isList)
        out.items << current;
    else
        out.text = current;
    return out;
}

// What QSettings makes of one item's text.
QVariant StoredValue(const QString& s) {
    if (!s.startsWith(u'@')) return s;
    if (s.endsWith(u')')) {
        if (s.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(s).sliced(11).chopped(1).toLatin1();
        if (s.startsWith(QLatin1String("@String(")))
            return QStringView(s).sliced(8).chopped(1).toString();
        if (s.startsWith(QLatin1String("@Variant("))) {
            const QByteArray bytes = QStringView(s).sliced(9).toLatin1();
            QDataStream stream(bytes);
            stream.setVersion(QDataStream::Qt_4_0);
            QVariant v;
            stream >> v;
            return v;
        }
        if (s == QLatin1String("@Invalid()")) return QVariant();
    }
    if (s.startsWith(QLatin1String("@@"))) return s.sliced(1);
    return s;
}

QVariant StoredValue(const UnescapedValue& value) {
    if (!value.isList) return StoredValue(value.text);
    // A list holding an '@' form is a list of values, otherwise one of texts.
    const bool ofValues = std::any_of(
        value.items.cbegin(), value.items.cend(),
        [](const QString& s) { return s.startsWith(u'@') && !s.startsWith(QLatin1String("@@")); });
    if (ofValues) {
        QVariantList values;
        for (const QString& s : value.items) values << StoredValue(s);
        return values;
    }
    QStringList texts = value.items;
    for (QString& s : texts)
        if (s.startsWith(QLatin1String("@@"))) s.remove(0, 1);
    return texts;
}

}  // namespace

StoredValues ReadQSettingsIni(QByteArrayView text) {
    if (text.startsWith("\xEF\xBB\xBF")) text = text.sliced(3);
    StoredValues values;
    QString section;  // "" or "name/"
    LineReader lines(text);
    IniLine line;
    while (lines.Next(line)) {
        if (line.text.startsWith('[')) {
            const qsizetype close = line.text.indexOf(']');
            const QByteArrayView name =
                line.text.first(close < 0 ? line.text.size() : close).sliced(1).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                section.clear();
            } else if (name.compare("%general", Qt::CaseInsensitive) == 0) {
                section = QString::fromLatin1(name.sliced(1)) + u'/';
            } else {
                section = UnescapedName(name) + u'/';
            }
            continue;
        }
        if (line.equals < 0) continue;
        const QString key = section + UnescapedName(line.text.first(line.equals).trimmed());
        values.insert_or_assign(key, StoredValue(Unescaped(line.text.sliced(line.equals + 1))));
    }
    return values;
}

}  // namespace ombrel::fuzz
