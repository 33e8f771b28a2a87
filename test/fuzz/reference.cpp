// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "reference.h"

#include <algorithm>
#include <initializer_list>

namespace vestrel::reference {

namespace {

// Both ends are inclusive, so a single code point is written with lo equal to hi.
struct Range {
    char32_t lo, hi;
};

bool among(char32_t c, std::initializer_list<Range> ranges) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [c](const Range &r) { return r.lo <= c && c <= r.hi; });
}

// Counts the one bits from the top down to the first zero: 0x41 gives 0, a continuation byte such
// as 0x82 gives 1, 0xE2 gives 3 and 0xFF gives 8.
int leadingOnes(unsigned char b) {
    int ones = 0;
    while (ones < 8 && (b & (0x80 >> ones))) {
        ++ones;
    }
    return ones;
}

bool lineBreak(char32_t c) {
    return among(c, {{0x0A, 0x0A}, {0x0D, 0x0D}, {0x2028, 0x2029}});
}

bool blank(char32_t c) {
    return among(c, {{0x09, 0x09},
                     {0x0B, 0x0C},
                     {0x1C, 0x20},
                     {0xA0, 0xA0},
                     {0x1680, 0x1680},
                     {0x2000, 0x200A},
                     {0x202F, 0x202F},
                     {0x205F, 0x205F},
                     {0x3000, 0x3000}});
}

bool closer(char32_t c) {
    return among(c, {{0x22, 0x22},
                     {0x27, 0x27},
                     {0x29, 0x29},
                     {0x5D, 0x5D},
                     {0xBB, 0xBB},
                     {0x2019, 0x2019},
                     {0x201D, 0x201D}});
}

bool sentenceEnd(char32_t c) {
    return among(c,
                 {{0x21, 0x21}, {0x2E, 0x2E}, {0x3F, 0x3F}, {0x2026, 0x2026}});
}

// The multiplication and division signs are ruled out first because they lie inside the 0xC0 to
// 0x2AF range below. Opening brackets and opening quotes count as word starts too.
bool wordStart(char32_t c) {
    if (c == 0xD7 || c == 0xF7) {
        return false;
    }
    return among(c, {{'0', '9'},       {'A', 'Z'},       {'a', 'z'},
                     {0xAA, 0xAA},     {0xB5, 0xB5},     {0xBA, 0xBA},
                     {0xC0, 0x2AF},    {0x386, 0x386},   {0x388, 0x481},
                     {0x48A, 0x52F},   {0x1E00, 0x1EFF}, {0x3041, 0x3096},
                     {0x30A1, 0x30FA}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
                     {0xF900, 0xFAFF}, {0xAC00, 0xD7A3}, {0xFF10, 0xFF19},
                     {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A}, {'(', '('},
                     {'[', '['},       {'{', '{'},       {0xAB, 0xAB},
                     {0x201E, 0x201E}});
}

bool indicator(char32_t c) {
    return 0x1F1E6 <= c && c <= 0x1F1FF;
}

} // namespace

// Lenient and total: malformed input still yields code points. A lead with no ones, a single one
// or more than four stands for its own byte value. For C3 A9 the lead keeps 3, and 3 * 64 + 41
// gives 0xE9.
std::u32string decode(std::string_view bytes) {
    std::u32string points;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int ones = leadingOnes(lead);
        int length = 1;
        char32_t value = lead;
        if (ones >= 2 && ones <= 4) {
            length = ones;
            value = lead & (0x7F >> ones);
        }
        ++i;
        // The following bytes are not checked to be continuations; their low six bits are taken
        // whatever they are, so C3 41 becomes the single point 0xC1. A sequence cut off by the end
        // keeps what it has gathered: E2 82 gives 2 * 64 + 2, which is 0x82.
        for (int k = 1; k < length && i < bytes.size(); ++k, ++i) {
            value = value * 64 + (static_cast<unsigned char>(bytes[i]) % 64);
        }
        points += value;
    }
    return points;
}

// Surrogates and values above U+10FFFF are encoded like others, since decode can produce them.
// Four bytes hold at most 0x1FFFFF, which is also the most decode can give.
std::string encode(const std::u32string &points) {
    std::string bytes;
    for (const char32_t c : points) {
        const int length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (length == 1) {
            bytes += static_cast<char>(c);
            continue;
        }
        std::string sequence(length, '\0');
        char32_t rest = c;
        // Filled from the last byte back, six bits at a time, leaving the top bits in rest for the
        // lead. For 0x20AC this stores AC, then 82, and leaves 2; the prefix for length 3 is 0xE0,
        // so the lead is E2.
        for (int k = length - 1; k > 0; --k) {
            sequence[k] = static_cast<char>(0x80 + rest % 64);
            rest /= 64;
        }
        const unsigned prefix = (0xFF00U >> length) & 0xFFU;
        sequence[0] = static_cast<char>((prefix | rest) & 0xFFU);
        bytes += sequence;
    }
    return bytes;
}

bool wellFormed(const std::string &bytes) {
    // The table of well-formed byte sequences: the lead's range, then the
    // allowed range of each byte after it.
    struct Form {
        Range lead;
        std::vector<Range> next;
    };
    const Range tail{0x80, 0xBF};
    // The lead ranges don't overlap, so the lead alone picks the form. The narrowed second bytes
    // do the strict work: after E0 and F0 they shut out overlong forms, after ED the surrogates,
    // after F4 anything above U+10FFFF. Leads 80 to C1 and F5 to FF match no form.
    const std::vector<Form> forms = {
        {{0x00, 0x7F}, {}},
        {{0xC2, 0xDF}, {tail}},
        {{0xE0, 0xE0}, {{0xA0, 0xBF}, tail}},
        {{0xE1, 0xEC}, {tail, tail}},
        {{0xED, 0xED}, {{0x80, 0x9F}, tail}},
        {{0xEE, 0xEF}, {tail, tail}},
        {{0xF0, 0xF0}, {{0x90, 0xBF}, tail, tail}},
        {{0xF1, 0xF3}, {tail, tail, tail}},
        {{0xF4, 0xF4}, {{0x80, 0x8F}, tail, tail}},
    };
    // The bounds test makes a sequence cut short by the end of the text fail like a wrong byte.
    auto byteIn = [&bytes](size_t i, Range r) {
        return i < bytes.size() &&
               among(static_cast<unsigned char>(bytes[i]), {r});
    };
    size_t i = 0;
    while (i < bytes.size()) {
        auto form =
            std::find_if(forms.begin(), forms.end(),
                         [&](const Form &f) { return byteIn(i, f.lead); });
        if (form == forms.end()) {
            return false;
        }
        for (const Range &r : form->next) {
            if (!byteIn(++i, r)) {
                return false;
            }
        }
        ++i;
    }
    return true;
}

// The cursor counts code points, not bytes, and may equal the length. Validity is tested first, so
// an invalid field is "unknown" even with the cursor at 0, and the zero test must come before
// reading cursor - 1.
std::string posOf(bool valid, const std::string &text, uint64_t cursor) {
    const std::u32string points = decode(text);
    if (!valid || cursor > points.size()) {
        return "unknown";
    }
    if (cursor == 0) {
        return "start";
    }
    const char32_t c = points[cursor - 1];
    if (lineBreak(c)) {
        return "newline";
    }
    // A narrower set than blank(): after 0x2003, for example, the answer is "text".
    if (among(c, {{0x09, 0x09},
                  {0x20, 0x20},
                  {0xA0, 0xA0},
                  {0x202F, 0x202F},
                  {0x3000, 0x3000}})) {
        return "space";
    }
    return "text";
}

bool clings(char32_t c) {
    return among(c, {{0x300, 0x36F},
                     {0x1AB0, 0x1AFF},
                     {0x1DC0, 0x1DFF},
                     {0x20D0, 0x20FF},
                     {0xFE00, 0xFE0F},
                     {0xFE20, 0xFE2F},
                     {0xE0100, 0xE01EF},
                     {0x1F3FB, 0x1F3FF},
                     {0xE0020, 0xE007F},
                     {0x200D, 0x200D}});
}

std::vector<bool> cuts(const std::u32string &text) {
    const size_t size = text.size();
    std::vector<bool> allowed(size + 1, false);
    // odd[i]: text[i] is an indicator at an odd place (1st, 3rd, ...) of its
    // run, counted from the run's start.
    std::vector<bool> odd(size, false);
    // Four indicators in a row are marked true, false, true, false, so they pair up as flags: a
    // cut is allowed after the second but not after the first or third.
    for (size_t i = 0; i < size; ++i) {
        odd[i] = indicator(text[i]) && !(i > 0 && odd[i - 1]);
    }
    for (size_t e = 1; e < size; ++e) {
        const char32_t before = text[e - 1];
        const char32_t after = text[e];
        // The joiner 0x200D holds on both sides: clings() ties it to the point before it, and the
        // second test ties the next point to it.
        const bool joined = clings(after) || before == 0x200D ||
                            (before == '\r' && after == '\n') ||
                            (indicator(after) && odd[e - 1]);
        allowed[e] = !joined;
    }
    return allowed;
}

// Returns ascending, exclusive ends, the last being the length; n is a minimum that grows to the
// next allowed cut. For a, b, 0x301, c with n = 2, offset 2 would split off the mark, so the ends
// are 3 and 4. An empty text gives the single end 0.
std::vector<uint64_t> chunkEnds(const std::u32string &text, uint64_t n) {
    const uint64_t size = text.size();
    if (n == 0 || n >= size) {
        return {size};
    }
    const std::vector<bool> allowed = cuts(text);
    std::vector<uint64_t> ends;
    uint64_t start = 0;
    while (start < size) {
        uint64_t end = start + n;
        while (end < size && !allowed[end]) {
            ++end;
        }
        // The last chunk may be shorter than n, in which case start + n overshoots the text.
        end = std::min(end, size);
        ends.push_back(end);
        start = end;
    }
    return ends;
}

std::pair<std::string, std::string> aroundOf(bool valid,
                                             const std::string &text,
                                             uint64_t cursor, uint64_t anchor) {
    const std::u32string points = decode(text);
    if (!valid || cursor > points.size() || anchor > points.size()) {
        return {"unknown", "unknown"};
    }
    const uint64_t lo = std::min(cursor, anchor);
    const uint64_t hi = std::max(cursor, anchor);

    // Before: the part of lo's line up to lo, its blanks and closers
    // stripped from the right.
    uint64_t lineStart = 0;
    for (uint64_t i = 0; i < lo; ++i) {
        if (lineBreak(points[i])) {
            lineStart = i + 1;
        }
    }
    std::u32string head = points.substr(lineStart, lo - lineStart);
    // Blanks and closers are stripped in any mix, so a line ending in a full stop, a quote and a
    // space still counts as "sentence".
    while (!head.empty() && (blank(head.back()) || closer(head.back()))) {
        head.pop_back();
    }
    std::string before = head.empty()               ? "none"
                         : sentenceEnd(head.back()) ? "sentence"
                                                    : "open";

    // After: the first code point of hi's line after hi that is no blank.
    uint64_t q = hi;
    // Line breaks are not in blank(), so the scan can't leave hi's line.
    while (q < points.size() && blank(points[q])) {
        ++q;
    }
    std::string after;
    if (q == points.size() || lineBreak(points[q])) {
        // "word" needs the word to touch hi: in "a b", offset 2 gives "word" but offset 1 skips
        // the space and gives "text".
        after = "none";
    } else if (q == hi && wordStart(points[q])) {
        after = "word";
    } else {
        after = "text";
    }
    return {before, after};
}

// Returns the code of the first test that fails, so the order matters: a selection reaching past
// the end is 2, not 1. Text after the cursor is never compared.
int32_t placement(const Insertion &insertion, bool valid, std::string_view text,
                  uint64_t cursor, uint64_t anchor) {
    if (!valid) {
        return 1;
    }
    if (anchor != cursor) {
        return 2;
    }
    const std::u32string points = decode(text);
    if (cursor > points.size()) {
        return 1;
    }
    const uint64_t start = insertion.before.size();
    if (cursor != start + insertion.text.size()) {
        return 3;
    }
    // The cursor is within the text and equals start plus the inserted length, so start can't
    // exceed the size and neither compare can throw.
    if (points.compare(0, start, insertion.before) != 0) {
        return 4;
    }
    if (points.compare(start, insertion.text.size(), insertion.text) != 0) {
        return 5;
    }
    return 0;
}

} // namespace vestrel::reference
