#include "cli/Output.h"

#include <QJsonDocument>
#include <cstdio>

namespace ombrel::cli {

void Output::line(const std::string& text) {
    if (json_) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

void Output::set(const QString& key, const QJsonValue& value) {
    if (json_) document_.insert(key, value);
}

int Output::finish(const Outcome& outcome) {
    const int code = static_cast<int>(outcome.code);
    if (json_) {
        document_.insert(QStringLiteral("ok"), !outcome.failed());
        if (outcome.failed())
            document_.insert(
                QStringLiteral("error"),
                QJsonObject{{QStringLiteral("code"), code},
                            {QStringLiteral("message"), QString::fromStdString(outcome.message)}});
        const QByteArray text = QJsonDocument(document_).toJson(QJsonDocument::Indented);
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    }
    std::fflush(stdout);
    if (outcome.failed()) std::fprintf(stderr, "ombrel: %s\n", outcome.message.c_str());
    return code;
}

}  // namespace ombrel::cli
