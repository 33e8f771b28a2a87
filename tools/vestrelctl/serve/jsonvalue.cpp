// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "jsonvalue.h"

#include <nlohmann/json.hpp>

#include <iterator>
#include <unordered_set>

namespace vestrelctl {
namespace {

using Json = nlohmann::json;
using Type = JsonValue::Type;

// The text's bytes for nlohmann's parser, counting those it has taken: its
// events carry no offset, and the builder's own refusals need one.
class CountedBytes {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;

    CountedBytes(const char *at, size_t *taken) : at_(at), taken_(taken) {}
    reference operator*() const { return *at_; }
    CountedBytes &operator++() {
        ++at_;
        ++*taken_;
        return *this;
    }
    bool operator==(const CountedBytes &other) const {
        return at_ == other.at_;
    }
    bool operator!=(const CountedBytes &other) const {
        return at_ != other.at_;
    }

private:
    const char *at_;
    size_t *taken_;
};

// nlohmann's reasons in the words callers of `serve` have always been
// given. The first match wins: what the lexer found wrong comes before
// what the parser expected instead, which follows a "; ".
std::string reason(std::string what, const std::string &lastToken) {
    // Where nlohmann quotes the caller's bytes, which must not match below
    // (an overflowing number, quoted too, has no letters that could).
    const std::string quoted = "; last read: '" + lastToken + "'";
    if (const size_t at = what.find(quoted); at != std::string::npos) {
        what.erase(at, quoted.size());
    }
    static const std::pair<const char *, const char *> words[] = {
        {"ill-formed UTF-8", "not UTF-8"},
        {"control character", "control character in a string"},
        {"missing closing quote", "unterminated string"},
        {"'\\u' must be followed", "bad \\u escape"},
        {"must follow U+D800", "lone low surrogate escape"},
        {"must be followed by U+DC00", "lone high surrogate escape"},
        {"after backslash", "bad escape"},
        {"invalid number", "bad number"},
        {"number overflow", "number too large"},
        {"; expected string literal", "expected a member name"},
        {"unexpected end of input", "unexpected end"},
        {"; expected ':'", "expected ':'"},
        {"; expected ']'", "expected ',' or ']'"},
        {"; expected '}'", "expected ',' or '}'"},
        {"; expected end of input", "text after the value"},
    };
    for (const auto &[theirs, ours] : words) {
        if (what.find(theirs) != std::string::npos) {
            return ours;
        }
    }
    return "not a JSON value";
}

// Where a fault showed: the last byte read, of `read` so far.
std::string withOffset(const std::string &why, size_t read) {
    return why + " at byte " + std::to_string(read - 1);
}

// The values nlohmann reads, as a tree of JsonValue, refusing depth
// beyond the limit and a name given twice in one object.
class TreeBuilder final : public nlohmann::json_sax<Json> {
public:
    explicit TreeBuilder(const size_t &taken) : taken_(taken) {}

    JsonValue &root() { return root_; }
    const std::string &error() const { return error_; }

    bool null() override {
        place();
        return true;
    }
    bool boolean(bool value) override {
        JsonValue &placed = place();
        placed.type = Type::boolean;
        placed.boolean = value;
        return true;
    }
    bool number_integer(number_integer_t value) override {
        return number(std::to_string(value), static_cast<double>(value));
    }
    bool number_unsigned(number_unsigned_t value) override {
        return number(std::to_string(value), static_cast<double>(value));
    }
    bool number_float(number_float_t value, const string_t &text) override {
        return number(text, value);
    }
    bool string(string_t &value) override {
        JsonValue &placed = place();
        placed.type = Type::string;
        placed.string = std::move(value);
        return true;
    }
    // Only the binary formats (CBOR and the like) have these.
    bool binary(binary_t &) override { return false; }
    bool start_object(size_t) override { return open(Type::object); }
    bool key(string_t &name) override {
        if (!names_.back().insert(name).second) {
            return refuse("member \"" + name + "\" given twice");
        }
        open_.back()->members.emplace_back(std::move(name), JsonValue());
        return true;
    }
    bool end_object() override {
        names_.pop_back();
        open_.pop_back();
        return true;
    }
    bool start_array(size_t) override { return open(Type::array); }
    bool end_array() override {
        open_.pop_back();
        return true;
    }
    bool parse_error(size_t position, const std::string &lastToken,
                     const Json::exception &error) override {
        error_ = withOffset(reason(error.what(), lastToken), position);
        return false;
    }

private:
    // Where the next value goes: the root, the next item of an array, or
    // the member just named.
    JsonValue &place() {
        if (open_.empty()) {
            return root_;
        }
        JsonValue &parent = *open_.back();
        if (parent.type == Type::array) {
            return parent.items.emplace_back();
        }
        return parent.members.back().second;
    }

    bool number(std::string text, double value) {
        JsonValue &placed = place();
        placed.type = Type::number;
        placed.numberText = std::move(text);
        placed.number = value;
        return true;
    }

    // A parent grows only once its open child is closed, so the pointers
    // to the open values stay good.
    bool open(Type type) {
        if (open_.size() == jsonMaxDepth) {
            return refuse("nested deeper than " + std::to_string(jsonMaxDepth) +
                          " levels");
        }
        JsonValue &placed = place();
        placed.type = type;
        open_.push_back(&placed);
        if (type == Type::object) {
            names_.emplace_back();
        }
        return true;
    }

    bool refuse(const std::string &why) {
        error_ = withOffset(why, taken_);
        return false;
    }

    const size_t &taken_;
    JsonValue root_;
    std::vector<JsonValue *> open_;
    // The names of each open object.
    std::vector<std::unordered_set<std::string>> names_;
    std::string error_;
};

} // namespace

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const JsonValue &) = default;
JsonValue::JsonValue(JsonValue &&) noexcept = default;
JsonValue &JsonValue::operator=(const JsonValue &) = default;
JsonValue &JsonValue::operator=(JsonValue &&) noexcept = default;
JsonValue::~JsonValue() = default;

const JsonValue *JsonValue::member(std::string_view name) const {
    for (const auto &[key, value] : members) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

JsonParse parseJson(std::string_view text) {
    JsonParse parse;
    // nlohmann skips a byte order mark; RFC 8259 forbids writing one.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        parse.error = "not a JSON value at byte 0";
        return parse;
    }
    size_t taken = 0;
    TreeBuilder builder(taken);
    const char *end = text.data() + text.size();
    if (Json::sax_parse(CountedBytes(text.data(), &taken),
                        CountedBytes(end, &taken), &builder)) {
        parse.value = std::move(builder.root());
    } else {
        parse.error = builder.error();
    }
    return parse;
}

} // namespace vestrelctl
