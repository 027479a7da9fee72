#include "JsonText.h"

#include <nlohmann/json.hpp>

namespace ombrel {
namespace {

std::string Scalar(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Write(const nlohmann::json& value, int depth, std::string& out) {
    const std::string inner(static_cast<std::size_t>(4 * (depth + 1)), ' ');
    const std::string outer(static_cast<std::size_t>(4 * depth), ' ');
    if (value.is_object()) {
        out += "{\n";
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) out += ",\n";
            first = false;
            out += inner + Scalar(nlohmann::json(key)) + ": ";
            Write(item, depth + 1, out);
        }
        if (!first) out += '\n';
        out += outer + "}";
    } else if (value.is_array()) {
        out += "[\n";
        bool first = true;
        for (const nlohmann::json& item : value) {
            if (!first) out += ",\n";
            first = false;
            out += inner;
            Write(item, depth + 1, out);
        }
        if (!first) out += '\n';
        out += outer + "]";
    } else {
        out += Scalar(value);
    }
}

}  // namespace

std::string IndentedJson(const nlohmann::json& document) {
    std::string out;
    Write(document, 0, out);
    out += '\n';
    return out;
}

std::string CompactJson(const nlohmann::json& value) {
    return Scalar(value);
}

}  // namespace ombrel
