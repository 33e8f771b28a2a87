// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The JSON of the lines a `serve` caller writes, read by nlohmann's
// parser into a plain tree: strict RFC 8259, UTF-8 only, bounded in depth,
// so that no line can crash or stall it.
#ifndef VESTRELCTL_JSONVALUE_H
#define VESTRELCTL_JSONVALUE_H

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vestrelctl {

struct JsonValue {
    // Defined where JsonValue is complete: until then the pairs of
    // `members` cannot be built or destroyed.
    JsonValue();
    JsonValue(const JsonValue &);
    JsonValue(JsonValue &&) noexcept;
    JsonValue &operator=(const JsonValue &);
    JsonValue &operator=(JsonValue &&) noexcept;
    ~JsonValue();

    enum class Type { null, boolean, number, string, array, object };
    Type type = Type::null;
    bool boolean = false;
    // A number as written, for echoing it back exactly, and as a double.
    std::string numberText;
    double number = 0;
    std::string string;
    std::vector<JsonValue> items;
    // Members in the order written; a repeated name is refused.
    std::vector<std::pair<std::string, JsonValue>> members;

    const JsonValue *member(std::string_view name) const;
};

// Arrays and objects nest at most this deep.
constexpr int jsonMaxDepth = 64;

struct JsonParse {
    std::optional<JsonValue> value;
    // Why the text is not JSON, with the byte offset; empty on success.
    std::string error;
};

JsonParse parseJson(std::string_view text);

} // namespace vestrelctl

#endif // VESTRELCTL_JSONVALUE_H
