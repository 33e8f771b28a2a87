// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "busmessage.h"

#include <cerrno>
#include <cstdlib>
#include <optional>

namespace vestrel::testing {

namespace {

// Converts test values to sd-bus messages and back. On the way out, appendArgs visits each value
// with an overload set that picks the D-Bus type from the C++ type. On the way in, readValues
// peeks at the message's cursor, rebuilds the complete type there and lets readOne choose a
// reader. The cursor lives in the message, so values are handled strictly in order.
struct Appender {
    sd_bus_message *message;

    int operator()(int32_t v) const {
        return sd_bus_message_append_basic(message, 'i', &v);
    }
    int operator()(uint32_t v) const {
        return sd_bus_message_append_basic(message, 'u', &v);
    }
    int operator()(uint64_t v) const {
        return sd_bus_message_append_basic(message, 't', &v);
    }
    int operator()(bool v) const {
        int asInt = v; // D-Bus booleans travel as 32-bit integers.
        return sd_bus_message_append_basic(message, 'b', &asInt);
    }
    int operator()(const std::string &v) const {
        return sd_bus_message_append_basic(message, 's', v.c_str());
    }
    int operator()(const std::vector<std::string> &v) const {
        // The first failure ends the loop and is returned with the array still open. An empty
        // vector skips the loop and gives an empty array.
        int r = sd_bus_message_open_container(message, 'a', "s");
        for (size_t n = 0; r >= 0 && n < v.size(); n++) {
            r = sd_bus_message_append_basic(message, 's', v[n].c_str());
        }
        return r < 0 ? r : sd_bus_message_close_container(message);
    }
    // Such a value has a signature but no contents to write, so the error makes appendArgs stop
    // there.
    int operator()(const Unsupported &) const { return -EINVAL; }
};

// The complete signature of the value the cursor stands on.
std::string completeType(char type, const char *contents) {
    // sd-bus gives a container's type and contents apart: 'a' with "{sv}" becomes "a{sv}", and a
    // struct holding "is" becomes "(is)". Basic types have null contents, which the default branch
    // leaves alone.
    switch (type) {
    case SD_BUS_TYPE_ARRAY:
        return std::string("a") + contents;
    case SD_BUS_TYPE_STRUCT:
        return std::string("(") + contents + ")";
    case SD_BUS_TYPE_DICT_ENTRY:
        return std::string("{") + contents + "}";
    default:
        return std::string(1, type);
    }
}

// Each reader gives nullopt when sd-bus refuses; the cursor then has not
// moved, so decoding stops there rather than loop.
template <typename T>
std::optional<Value> readBasic(sd_bus_message *message, char type) {
    // sd-bus writes through the pointer, so T must have exactly the size that the type letter
    // stands for.
    T v{};
    if (sd_bus_message_read_basic(message, type, &v) < 0) {
        return std::nullopt;
    }
    return Value(v);
}

std::optional<Value> readBool(sd_bus_message *message) {
    int v = 0; // D-Bus booleans travel as 32-bit integers.
    if (sd_bus_message_read_basic(message, 'b', &v) < 0) {
        return std::nullopt;
    }
    return Value(v != 0);
}

std::optional<Value> readString(sd_bus_message *message, char type) {
    const char *v = nullptr;
    if (sd_bus_message_read_basic(message, type, &v) < 0) {
        return std::nullopt;
    }
    // The pointer leads into the message's own memory, so the text is copied to outlive it.
    return Value(std::string(v));
}

std::optional<Value> readStrings(sd_bus_message *message) {
    char **list = nullptr;
    if (sd_bus_message_read_strv(message, &list) < 0) {
        return std::nullopt;
    }
    std::vector<std::string> v;
    // The list and its strings are allocated for the caller and end with a null pointer. A null
    // list counts as no strings.
    for (char **item = list; item && *item; item++) {
        v.emplace_back(*item);
        free(*item);
    }
    free(list);
    return Value(std::move(v));
}

std::optional<Value> readOne(sd_bus_message *message, char type,
                             const std::string &signature) {
    switch (type) {
    case 'i':
        return readBasic<int32_t>(message, type);
    case 'u':
        return readBasic<uint32_t>(message, type);
    case 't':
        return readBasic<uint64_t>(message, type);
    case 'b':
        return readBool(message);
    case 's':
    case 'o':
    case 'g':
        return readString(message, type);
    default:
        break;
    }
    // The letter 'a' alone covers arrays of everything, so the complete type decides.
    if (signature == "as") {
        return readStrings(message);
    }
    // Skipping takes the cursor past the whole value, nested parts included, so the values after
    // it can still be read.
    if (sd_bus_message_skip(message, signature.c_str()) < 0) {
        return std::nullopt;
    }
    return Value(Unsupported{signature});
}

} // namespace

int appendArgs(sd_bus_message *message, const Args &args) {
    for (const auto &value : args.values()) {
        int r = std::visit(Appender{message}, value);
        if (r < 0) {
            return r;
        }
    }
    return 0;
}

Values readValues(sd_bus_message *message) {
    sd_bus_message_rewind(message, 1);
    const char *signature = sd_bus_message_get_signature(message, 1);
    std::vector<Value> values;
    char type = 0;
    const char *contents = nullptr;
    while (sd_bus_message_peek_type(message, &type, &contents) > 0) {
        std::string one = completeType(type, contents);
        auto value = readOne(message, type, one);
        // A refused value still leaves an entry with its type. Values after it are dropped, though
        // the signature returned below names them too.
        values.push_back(value ? std::move(*value) : Unsupported{one});
        if (!value) {
            break;
        }
    }
    return Values(signature ? signature : "", std::move(values));
}

} // namespace vestrel::testing
