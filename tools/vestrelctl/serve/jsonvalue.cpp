// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "jsonvalue.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <unordered_set>

namespace vestrelctl {
namespace {

struct NotJson : std::runtime_error {
    NotJson(const std::string &what, size_t at)
        : std::runtime_error(what + " at byte " + std::to_string(at)) {}
};

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    JsonValue document() {
        JsonValue value = parseValue(0);
        skipSpace();
        if (at_ != text_.size()) {
            fail("text after the value");
        }
        return value;
    }

private:
    [[noreturn]] void fail(const std::string &what) const {
        throw NotJson(what, at_);
    }

    bool atEnd() const { return at_ >= text_.size(); }
    unsigned char peek() const { return atEnd() ? 0 : text_[at_]; }

    void skipSpace() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' ||
                            peek() == '\r')) {
            ++at_;
        }
    }

    void expectWord(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) {
            fail("not a JSON value");
        }
        at_ += word.size();
    }

    JsonValue parseValue(int depth) {
        skipSpace();
        JsonValue value;
        switch (peek()) {
        case '{':
            return parseObject(depth + 1);
        case '[':
            return parseArray(depth + 1);
        case '"':
            value.type = JsonValue::Type::string;
            value.string = parseString();
            return value;
        case 't':
            expectWord("true");
            value.type = JsonValue::Type::boolean;
            value.boolean = true;
            return value;
        case 'f':
            expectWord("false");
            value.type = JsonValue::Type::boolean;
            return value;
        case 'n':
            expectWord("null");
            return value;
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
                return parseNumber();
            }
            fail(atEnd() ? "unexpected end" : "not a JSON value");
        }
    }

    void enter(int depth) {
        if (depth > jsonMaxDepth) {
            fail("nested deeper than " + std::to_string(jsonMaxDepth) +
                 " levels");
        }
        ++at_;
        skipSpace();
    }

    // After an item: true when another follows, false at `close`.
    bool another(char close) {
        skipSpace();
        if (peek() == ',') {
            ++at_;
            return true;
        }
        if (peek() == close) {
            ++at_;
            return false;
        }
        fail(std::string("expected ',' or '") + close + "'");
    }

    JsonValue parseArray(int depth) {
        enter(depth);
        JsonValue value;
        value.type = JsonValue::Type::array;
        if (peek() == ']') {
            ++at_;
            return value;
        }
        do {
            value.items.push_back(parseValue(depth));
        } while (another(']'));
        return value;
    }

    JsonValue parseObject(int depth) {
        enter(depth);
        JsonValue value;
        value.type = JsonValue::Type::object;
        if (peek() == '}') {
            ++at_;
            return value;
        }
        std::unordered_set<std::string> names;
        do {
            skipSpace();
            if (peek() != '"') {
                fail("expected a member name");
            }
            std::string name = parseString();
            if (!names.insert(name).second) {
                fail("member \"" + name + "\" given twice");
            }
            skipSpace();
            if (peek() != ':') {
                fail("expected ':'");
            }
            ++at_;
            JsonValue member = parseValue(depth);
            value.members.emplace_back(std::move(name), std::move(member));
        } while (another('}'));
        return value;
    }

    JsonValue parseNumber() {
        const size_t start = at_;
        auto digits = [this] {
            const size_t from = at_;
            while (peek() >= '0' && peek() <= '9') {
                ++at_;
            }
            if (at_ == from) {
                fail("bad number");
            }
        };
        if (peek() == '-') {
            ++at_;
        }
        if (peek() == '0') {
            ++at_;
        } else {
            digits();
        }
        if (peek() == '.') {
            ++at_;
            digits();
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') {
                ++at_;
            }
            digits();
        }
        JsonValue value;
        value.type = JsonValue::Type::number;
        value.numberText = std::string(text_.substr(start, at_ - start));
        // Out of range gives ±inf or 0 here, which no argument accepts.
        const auto result = std::from_chars(
            value.numberText.data(),
            value.numberText.data() + value.numberText.size(), value.number);
        if (result.ec == std::errc::result_out_of_range) {
            const double huge = std::numeric_limits<double>::infinity();
            value.number = value.numberText[0] == '-' ? -huge : huge;
        }
        return value;
    }

    unsigned hexDigits() {
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = peek();
            unsigned digit = 0;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                fail("bad \\u escape");
            }
            code = code * 16 + digit;
            ++at_;
        }
        return code;
    }

    static void append(std::string &out, char32_t c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }

    char32_t escapedCodePoint() {
        const unsigned high = hexDigits();
        if (high >= 0xDC00 && high <= 0xDFFF) {
            fail("lone low surrogate escape");
        }
        if (high < 0xD800 || high > 0xDBFF) {
            return high;
        }
        if (text_.substr(at_, 2) != "\\u") {
            fail("lone high surrogate escape");
        }
        at_ += 2;
        const unsigned low = hexDigits();
        if (low < 0xDC00 || low > 0xDFFF) {
            fail("lone high surrogate escape");
        }
        return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
    }

    // One well-formed UTF-8 sequence starting with `lead`, copied to `out`.
    void copyUtf8(std::string &out) {
        const unsigned char lead = peek();
        size_t length = 0;
        char32_t c = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        } else {
            fail("not UTF-8");
        }
        for (size_t i = 1; i < length; ++i) {
            const unsigned char next =
                at_ + i < text_.size() ? text_[at_ + i] : 0;
            if ((next & 0xC0) != 0x80) {
                fail("not UTF-8");
            }
            c = (c << 6) | (next & 0x3F);
        }
        const bool overlong =
            (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
        if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            fail("not UTF-8");
        }
        out.append(text_.substr(at_, length));
        at_ += length;
    }

    std::string parseString() {
        ++at_;
        std::string out;
        for (;;) {
            if (atEnd()) {
                fail("unterminated string");
            }
            const unsigned char c = peek();
            if (c == '"') {
                ++at_;
                return out;
            }
            if (c < 0x20) {
                fail("control character in a string");
            }
            if (c >= 0x80) {
                copyUtf8(out);
                continue;
            }
            ++at_;
            if (c != '\\') {
                out += char(c);
                continue;
            }
            const unsigned char e = peek();
            ++at_;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += char(e);
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                append(out, escapedCodePoint());
                break;
            default:
                --at_;
                fail("bad escape");
            }
        }
    }

    std::string_view text_;
    size_t at_ = 0;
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
    try {
        parse.value = Parser(text).document();
    } catch (const NotJson &error) {
        parse.error = error.what();
    }
    return parse;
}

} // namespace vestrelctl
