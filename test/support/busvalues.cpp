// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "busvalues.h"

#include <stdexcept>

namespace vestrel::testing {

namespace {

// Builds D-Bus argument lists for tests and reads decoded ones back by index and expected type.
// The C++ type held in each variant decides the type code: Args joins these codes into a
// signature, and the typed readers of Values share one checked lookup that uses the same codes to
// say what it found instead. Values keeps the signature it was given and does not compare it with
// its values.
std::string typeOf(const Value &value) {
    struct Namer {
        std::string operator()(int32_t) const { return "i"; }
        std::string operator()(uint32_t) const { return "u"; }
        std::string operator()(uint64_t) const { return "t"; }
        std::string operator()(bool) const { return "b"; }
        std::string operator()(const std::string &) const { return "s"; }
        std::string operator()(const std::vector<std::string> &) const {
            return "as";
        }
        std::string operator()(const Unsupported &u) const {
            return u.signature;
        }
    };
    return std::visit(Namer{}, value);
}

} // namespace

// The parameter type alone picks the variant alternative, so i(7) is held as int32_t and signs as
// "i". Returning *this lets calls chain: Args{}.i(7).s("x") has the signature "is".
Args &Args::i(int32_t value) {
    values_.emplace_back(value);
    return *this;
}

Args &Args::u(uint32_t value) {
    values_.emplace_back(value);
    return *this;
}

Args &Args::t(uint64_t value) {
    values_.emplace_back(value);
    return *this;
}

Args &Args::b(bool value) {
    values_.emplace_back(value);
    return *this;
}

Args &Args::s(std::string value) {
    values_.emplace_back(std::move(value));
    return *this;
}

Args &Args::as(std::vector<std::string> value) {
    values_.emplace_back(std::move(value));
    return *this;
}

std::string Args::signature() const {
    std::string result;
    for (const auto &value : values_) {
        result += typeOf(value);
    }
    return result;
}

Values::Values(std::string signature, std::vector<Value> values)
    : signature_(std::move(signature)), values_(std::move(values)) {}

template <typename T>
const T &Values::get(size_t index, const char *type) const {
    if (index >= values_.size()) {
        throw std::out_of_range("no value " + std::to_string(index) +
                                " in a message of signature '" + signature_ +
                                "'");
    }
    // The index is in range here, so null can only mean another alternative is held. Calling as(0)
    // on a lone a{sv} placeholder throws "value 0 of signature 'a{sv}' is a{sv}, not as".
    const T *value = std::get_if<T>(&values_[index]);
    if (!value) {
        throw std::logic_error("value " + std::to_string(index) +
                               " of signature '" + signature_ + "' is " +
                               typeOf(values_[index]) + ", not " + type);
    }
    return *value;
}

int32_t Values::i(size_t index) const {
    return get<int32_t>(index, "i");
}
uint32_t Values::u(size_t index) const {
    return get<uint32_t>(index, "u");
}
uint64_t Values::t(size_t index) const {
    return get<uint64_t>(index, "t");
}
bool Values::b(size_t index) const {
    return get<bool>(index, "b");
}

// The reference points into values_, so it must not outlive this object.
const std::string &Values::s(size_t index) const {
    return get<std::string>(index, "s");
}

const std::vector<std::string> &Values::as(size_t index) const {
    return get<std::vector<std::string>>(index, "as");
}

} // namespace vestrel::testing
