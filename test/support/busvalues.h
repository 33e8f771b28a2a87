// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// D-Bus values as tests see them: an argument list to send, and the decoded
// top-level values of a received message.
#ifndef VESTREL_TEST_BUSVALUES_H
#define VESTREL_TEST_BUSVALUES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vestrel::testing {

// Stands in for a value of a type the decoder does not read, so the indices
// of the values after it stay right.
struct Unsupported {
    std::string signature;
};

// Object paths and signatures are decoded as std::string.
using Value = std::variant<int32_t, uint32_t, uint64_t, bool, std::string,
                           std::vector<std::string>, Unsupported>;

// Arguments of a call or signal, appended in order. Nothing checks them
// against what the receiver expects, so a test can send a wrong list.
class Args {
public:
    Args &i(int32_t value);
    Args &u(uint32_t value);
    Args &t(uint64_t value);
    Args &b(bool value);
    Args &s(std::string value);
    Args &as(std::vector<std::string> value);

    const std::vector<Value> &values() const { return values_; }
    std::string signature() const;

private:
    std::vector<Value> values_;
};

// The readers throw std::out_of_range for a missing index and
// std::logic_error for a value of another type, so a test fails loudly.
class Values {
public:
    Values() = default;
    Values(std::string signature, std::vector<Value> values);

    const std::string &signature() const { return signature_; }
    const std::vector<Value> &values() const { return values_; }
    size_t size() const { return values_.size(); }

    int32_t i(size_t index) const;
    uint32_t u(size_t index) const;
    uint64_t t(size_t index) const;
    bool b(size_t index) const;
    const std::string &s(size_t index) const;
    const std::vector<std::string> &as(size_t index) const;

private:
    template <typename T> const T &get(size_t index, const char *type) const;

    std::string signature_;
    std::vector<Value> values_;
};

} // namespace vestrel::testing

#endif
