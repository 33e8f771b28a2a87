// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "jsonobject.h"

#include <cstdio>

namespace vestrelctl {

// Builds JSON text by appending, with no tree in between. Each setter of JsonObject goes through
// key(), which adds the comma and the escaped name, then appends its value and returns the object
// for chaining. members_ holds only what stands between the braces, so text() can add them to a
// copy and more members may follow later. jsonString() escapes names and values alike.
std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[7];
                std::snprintf(escaped, sizeof(escaped), "\\u%04x",
                              static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

void JsonObject::key(std::string_view key) {
    if (!members_.empty()) {
        members_ += ",";
    }
    members_ += jsonString(key);
    members_ += ':';
}

JsonObject &JsonObject::number(std::string_view key, int64_t value) {
    this->key(key);
    members_ += std::to_string(value);
    return *this;
}

JsonObject &JsonObject::boolean(std::string_view key, bool value) {
    this->key(key);
    members_ += value ? "true" : "false";
    return *this;
}

JsonObject &JsonObject::string(std::string_view key, std::string_view value) {
    this->key(key);
    members_ += jsonString(value);
    return *this;
}

JsonObject &JsonObject::strings(std::string_view key,
                                const std::vector<std::string> &values) {
    this->key(key);
    members_ += "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) {
            members_ += ',';
        }
        members_ += jsonString(values[i]);
    }
    members_ += "]";
    return *this;
}

// The text goes in unescaped and unchecked, so the caller must pass one complete JSON value.
JsonObject &JsonObject::raw(std::string_view key, std::string_view json) {
    this->key(key);
    members_ += json;
    return *this;
}

std::string JsonObject::text() const {
    std::string text;
    text.reserve(members_.size() + 2);
    text += '{';
    text += members_;
    text += '}';
    return text;
}

std::string JsonObject::line() const {
    std::string line = text();
    line += '\n';
    return line;
}

} // namespace vestrelctl
