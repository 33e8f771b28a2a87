// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// One flat JSON object on one line, built member by member.
#ifndef VESTRELCTL_JSONOBJECT_H
#define VESTRELCTL_JSONOBJECT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vestrelctl {

// Distinct names, not overloads: a string literal would pick bool.
class JsonObject {
public:
    JsonObject &number(std::string_view key, int64_t value);
    JsonObject &boolean(std::string_view key, bool value);
    JsonObject &string(std::string_view key, std::string_view value);
    JsonObject &strings(std::string_view key,
                        const std::vector<std::string> &values);
    // A member whose value is JSON text already, e.g. another object.
    JsonObject &raw(std::string_view key, std::string_view json);
    // The object.
    std::string text() const;
    // The object and a newline.
    std::string line() const;

private:
    void key(std::string_view key);

    std::string members_;
};

// A JSON string literal, quotes included. UTF-8 passes through unchanged.
std::string jsonString(std::string_view text);

} // namespace vestrelctl

#endif // VESTRELCTL_JSONOBJECT_H
