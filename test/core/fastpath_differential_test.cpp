// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The text functions read UTF-8 in place, skip ASCII runs and fold marks;
// here they are compared with plain code point implementations, which
// decode the whole text first, on generated texts of every script and of
// malformed bytes, at every cursor near the interesting places.
#include "inserterfixture.h"
#include "querymemo.h"
#include "textrules.h"
#include "utf8.h"

#include <algorithm>
#include <random>

namespace vestrel::testing {
namespace {

namespace reference {

std::u32string decode(std::string_view text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        char32_t v = b;
        if (b >= 0xC0 && b <= 0xDF) {
            length = 2;
            v = b & 0x1FU;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            v = b & 0x0FU;
        } else if (b >= 0xF0 && b <= 0xF7) {
            length = 4;
            v = b & 0x07U;
        }
        const size_t end = std::min(i + length, text.size());
        for (size_t j = i + 1; j < end; ++j) {
            v = (v << 6) | (static_cast<unsigned char>(text[j]) & 0x3FU);
        }
        out.push_back(v);
        i = end;
    }
    return out;
}

// Whether every lead byte is followed by just the continuation bytes it asks
// for, with none elsewhere: the texts a host may call well-formed.
bool wellFormed(const std::string &text) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const size_t length = b < 0x80                 ? 1
                              : b >= 0xC0 && b <= 0xDF ? 2
                              : b >= 0xE0 && b <= 0xEF ? 3
                              : b >= 0xF0 && b <= 0xF7 ? 4
                                                       : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (size_t j = i + 1; j < i + length; ++j) {
            if ((static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// The byte offset where the first `points` code points end.
size_t offsetOf(const std::string &text, uint64_t points) {
    size_t i = 0;
    for (; points > 0 && i < text.size(); --points) {
        const auto b = static_cast<unsigned char>(text[i]);
        const size_t length = b >= 0xC0 && b <= 0xDF   ? 2
                              : b >= 0xE0 && b <= 0xEF ? 3
                              : b >= 0xF0 && b <= 0xF7 ? 4
                                                       : 1;
        i = std::min(i + length, text.size());
    }
    return i;
}

uint64_t mark(const std::u32string &text, uint64_t from, uint64_t count) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (uint64_t i = from; i < text.size() && i - from < count; ++i) {
        uint32_t c = text[i];
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= c & 0xFFU;
            hash *= 0x100000001b3ULL;
            c >>= 8;
        }
    }
    return hash;
}

std::string pos(bool valid, const std::string &text, uint32_t cursor) {
    const auto points = decode(text);
    if (!valid || cursor > points.size()) {
        return "unknown";
    }
    if (cursor == 0) {
        return "start";
    }
    const char32_t c = points[cursor - 1];
    if (c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029) {
        return "newline";
    }
    if (c == 0x20 || c == 0x09 || c == 0xA0 || c == 0x202F || c == 0x3000) {
        return "space";
    }
    return "text";
}

bool lineBreak(char32_t c) {
    return c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029;
}

bool blank(char32_t c) {
    return c == 0x09 || c == 0x0B || c == 0x0C || (c >= 0x1C && c <= 0x20) ||
           c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool closer(char32_t c) {
    return c == 0x22 || c == 0x27 || c == 0x29 || c == 0x5D || c == 0xBB ||
           c == 0x2019 || c == 0x201D;
}

std::pair<std::string, std::string> around(bool valid, const std::string &text,
                                           uint32_t cursor, uint32_t anchor) {
    const auto points = decode(text);
    if (!valid || cursor > points.size() || anchor > points.size()) {
        return {"unknown", "unknown"};
    }
    const uint64_t lo = std::min(cursor, anchor);
    const uint64_t hi = std::max(cursor, anchor);
    uint64_t lineStart = lo;
    while (lineStart > 0 && !lineBreak(points[lineStart - 1])) {
        --lineStart;
    }
    uint64_t p = lo;
    while (p > lineStart && (blank(points[p - 1]) || closer(points[p - 1]))) {
        --p;
    }
    std::string before = "none";
    if (p != lineStart) {
        const char32_t c = points[p - 1];
        before = c == '!' || c == '.' || c == '?' || c == 0x2026 ? "sentence"
                                                                 : "open";
    }
    uint64_t q = hi;
    while (q < points.size() && blank(points[q])) {
        ++q;
    }
    std::string after = "none";
    if (q < points.size() && !lineBreak(points[q])) {
        after = q == hi && wordStart(points[q]) ? "word" : "text";
    }
    return {before, after};
}

int32_t place(const UndoTicket &ticket, const Surround &surround) {
    if (!surround.valid) {
        return 1;
    }
    if (surround.anchor != surround.cursor) {
        return 2;
    }
    const auto points = decode(surround.text);
    if (surround.cursor > points.size()) {
        return 1;
    }
    if (surround.cursor != ticket.start + ticket.length) {
        return 3;
    }
    if (mark(points, 0, ticket.start) != markBeforeOf(ticket)) {
        return 4;
    }
    return mark(points, ticket.start, ticket.length) != ticket.markText ? 5 : 0;
}

} // namespace reference

// Pieces that exercise every path: ASCII runs long and short, the blanks,
// closers and sentence ends of the cursor window, line breaks, Cyrillic,
// CJK, emoji sequences, and malformed or cut-short bytes.
const std::vector<std::string> pieces = {
    "a",
    "Hello",
    "abcdefghijklmnopqrstuvwxyz0123456789",
    " ",
    "\t",
    "  \x1C",
    ".",
    "?",
    "!\")",
    "]'",
    "\n",
    "\r\n",
    "\xE2\x80\xA8",
    "\xE2\x80\xA6",
    "\xC2\xA0",
    "\xE3\x80\x80",
    "\xC2\xBB",
    "\xE2\x80\x9D",
    "мир",
    "Привет, как дела",
    "世界",
    "日本語のテキスト",
    "\xF0\x9F\x91\xA9\xF0\x9F\x8F\xBD\xE2\x80\x8D\xF0\x9F\x92\xBB",
    "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA",
    "e\xCC\x81",
    "\x80",
    "\xBF\xBF",
    "\xC3",
    "\xC3(",
    "\xE0\x80",
    "\xE2\x82",
    "\xF0\x9F\x98",
    "\xF8\x88\x80\x80\x80",
    "\xFF",
    "\xED\xA0\x80",
};

// The ASCII pieces alone, for the long ASCII runs that are read in blocks.
const std::vector<std::string> asciiPieces = [] {
    std::vector<std::string> ascii;
    for (const auto &piece : pieces) {
        if (std::all_of(piece.begin(), piece.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x80;
            })) {
            ascii.push_back(piece);
        }
    }
    return ascii;
}();

// Words of one script with what the cursor window reads between them:
// long runs of two-, three- and four-byte sequences.
std::vector<std::string> scriptPieces(std::vector<std::string> words) {
    for (const char *between : {" ", ".", "?", "!\")", "\n", "\xC2\xA0",
                                "\xE2\x80\xA6", "\xE2\x80\x9D"}) {
        words.emplace_back(between);
    }
    return words;
}

const std::vector<std::string> scripts[] = {
    asciiPieces,
    scriptPieces({"мир", "Привет, как дела", "ёлка", "ЖЖЖЖЖЖЖЖЖЖЖЖ"}),
    scriptPieces({"世界", "日本語のテキスト", "\xE3\x80\x80", "中文文本"}),
    scriptPieces({"\xF0\x9F\x91\xA9\xF0\x9F\x8F\xBD\xE2\x80\x8D\xF0\x9F"
                  "\x92\xBB",
                  "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "\xF0\x9F\x98\x80",
                  "e\xCC\x81"}),
    pieces,
};

// A text of one script or of all pieces mixed, malformed ones included;
// one in sixteen is long, across many blocks, and a long text of one
// script may hold one malformed piece somewhere.
std::string generate(std::mt19937 &random) {
    const auto &from = scripts[random() % std::size(scripts)];
    const bool longText = random() % 16 == 0;
    std::uniform_int_distribution<size_t> count(longText ? 100 : 0,
                                                longText ? 300 : 40);
    std::uniform_int_distribution<size_t> which(0, from.size() - 1);
    std::string text;
    const size_t n = count(random);
    const size_t odd = longText && random() % 2 == 0 ? random() % n : n;
    for (size_t k = 0; k < n; ++k) {
        text += k == odd ? pieces[pieces.size() - 1 - random() % 10]
                         : from[which(random)];
    }
    return text;
}

// Cursors at the ends, around the middle and beyond the end.
std::vector<uint32_t> cursorsOf(size_t points, std::mt19937 &random) {
    std::vector<uint32_t> cursors;
    for (uint32_t c = 0; c < 3; ++c) {
        cursors.push_back(c);
    }
    for (int64_t d = -3; d <= 3; ++d) {
        const int64_t c = static_cast<int64_t>(points) + d;
        if (c >= 0) {
            cursors.push_back(static_cast<uint32_t>(c));
        }
    }
    std::uniform_int_distribution<uint32_t> any(0, points + 1);
    for (int k = 0; k < 4; ++k) {
        cursors.push_back(any(random));
    }
    return cursors;
}

constexpr int rounds = 3000;

// A well-formed text skipped by its lead bytes reads as the lenient reader
// reads it, from the start and from a code point further on.
void expectCountedAlike(const std::string &text, uint64_t count) {
    for (const uint64_t first : {uint64_t{0}, count / 3}) {
        Utf8Reader start(text);
        start.skip(first);
        Utf8Reader lenient(text, start.offset());
        Utf8Reader counted(text, start.offset(), true);
        const uint64_t skipped = lenient.skip(count);
        EXPECT_EQ(counted.skip(count), skipped) << first << " " << count;
        EXPECT_EQ(counted.offset(), lenient.offset()) << first << " " << count;
        EXPECT_EQ(counted.cutShort(), lenient.cutShort());
        EXPECT_EQ(counted.wholeFrom(), lenient.wholeFrom());
    }
}

TEST(FastPathDifferential, DecodeSkipAndMarkMatchThePlainReading) {
    std::mt19937 random(20261221);
    for (int round = 0; round < rounds; ++round) {
        const std::string text = generate(random);
        SCOPED_TRACE(::testing::PrintToString(text));
        const auto points = reference::decode(text);
        ASSERT_EQ(decodeUtf8(text), points);
        const bool wellFormed = reference::wellFormed(text);
        for (uint32_t count : cursorsOf(points.size(), random)) {
            Utf8Reader skipper(text);
            EXPECT_EQ(skipper.skip(count),
                      std::min<uint64_t>(count, points.size()));
            if (wellFormed) {
                expectCountedAlike(text, count);
            }
            // The reader stops where the plain reading's code points end.
            Utf8Reader marker(text);
            EXPECT_EQ(markOfUtf8(marker, count),
                      reference::mark(points, 0, count));
            EXPECT_EQ(marker.offset(), skipper.offset());
            for (uint32_t from : {0U, count / 2, count}) {
                EXPECT_EQ(markOf(points, from, count),
                          reference::mark(points, from, count));
            }
        }
    }
}

// Runs of thousands of blocks, counted a round of 254 blocks at a time,
// broken by one malformed byte before, at and after the end of a round and
// of a block.
TEST(FastPathDifferential, LongRunsMatchThePlainReading) {
    const std::string runs[] = {std::string(5000, 'a'),
                                [] {
                                    std::string text;
                                    for (int k = 0; k < 2500; ++k) {
                                        text += "Ж";
                                    }
                                    return text;
                                }(),
                                [] {
                                    std::string text;
                                    for (int k = 0; k < 1700; ++k) {
                                        text += k % 3 == 0 ? "日" : "😀";
                                    }
                                    return text;
                                }()};
    for (const auto &run : runs) {
        for (const size_t at : {size_t{0}, size_t{15}, size_t{16}, size_t{17},
                                size_t{4063}, size_t{4064}, size_t{4080},
                                size_t{4081}, run.size() - 1, run.size()}) {
            for (const char *odd : {"", "\xFF", "\x80", "\xC3", "\xE2\x82",
                                    "\xF8\x88\x80\x80", "\xFF\xBF"}) {
                const std::string text =
                    run.substr(0, at) + odd + run.substr(at);
                SCOPED_TRACE(::testing::PrintToString(
                                 text.substr(at < 8 ? 0 : at - 8, 16)) +
                             " at " + std::to_string(at));
                const auto points = reference::decode(text);
                ASSERT_EQ(decodeUtf8(text), points);
                for (const uint64_t count :
                     {uint64_t{15}, uint64_t{16}, uint64_t{17},
                      uint64_t{at / 2}, uint64_t{at}, uint64_t{at + 1},
                      uint64_t{points.size()}, uint64_t{points.size() + 1}}) {
                    Utf8Reader reader(text);
                    EXPECT_EQ(reader.skip(count),
                              std::min<uint64_t>(count, points.size()));
                    EXPECT_EQ(reader.offset(), reference::offsetOf(text, count))
                        << count;
                    const auto cursor = static_cast<uint32_t>(count);
                    EXPECT_EQ(posOf(true, text, cursor),
                              reference::pos(true, text, cursor));
                    EXPECT_EQ(aroundOf(true, text, cursor, cursor),
                              reference::around(true, text, cursor, cursor));
                    if (reference::wellFormed(text)) {
                        expectCountedAlike(text, count);
                        EXPECT_EQ(posOf(true, text, cursor, true),
                                  reference::pos(true, text, cursor));
                        EXPECT_EQ(
                            aroundOf(true, text, cursor, cursor, true),
                            reference::around(true, text, cursor, cursor));
                    }
                }
            }
        }
    }
}

TEST(FastPathDifferential, CursorClassesMatchThePlainReading) {
    std::mt19937 random(77);
    for (int round = 0; round < rounds; ++round) {
        const std::string text = generate(random);
        SCOPED_TRACE(::testing::PrintToString(text));
        const size_t points = reference::decode(text).size();
        const auto cursors = cursorsOf(points, random);
        const bool wellFormed = reference::wellFormed(text);
        for (bool valid : {true, false}) {
            for (uint32_t cursor : cursors) {
                const auto pos = reference::pos(valid, text, cursor);
                EXPECT_EQ(posOf(valid, text, cursor), pos);
                if (wellFormed) {
                    EXPECT_EQ(posOf(valid, text, cursor, true), pos);
                }
                for (uint32_t anchor : cursors) {
                    const auto around =
                        reference::around(valid, text, cursor, anchor);
                    EXPECT_EQ(aroundOf(valid, text, cursor, anchor), around)
                        << cursor << " " << anchor;
                    if (wellFormed) {
                        EXPECT_EQ(aroundOf(valid, text, cursor, anchor, true),
                                  around)
                            << cursor << " " << anchor;
                    }
                }
            }
        }
    }
}

class TicketDifferential : public InserterTest {};

// A ticket made over a generated field, then checked against the field as
// the application might report it: unchanged, changed before, inside or
// after the insertion, with the cursor moved or a selection.
TEST_F(TicketDifferential, PlacementMatchesThePlainReading) {
    port.undoApp = true;
    std::mt19937 random(4242);
    std::uniform_int_distribution<int> coin(0, 1);
    for (int round = 0; round < rounds; ++round) {
        const std::string field = generate(random);
        std::string request = generate(random);
        if (request.empty()) {
            request = "x";
        }
        const auto fieldPoints = reference::decode(field);
        std::uniform_int_distribution<uint32_t> any(0, fieldPoints.size() + 1);
        const uint32_t cursor = any(random);
        const uint32_t anchor = coin(random) ? cursor : any(random);
        port.text =
            Surround{coin(random) == 1 || round % 4 != 0, field, cursor, anchor,
                     reference::wellFormed(field) && coin(random) == 1};
        SCOPED_TRACE(::testing::PrintToString(field) + " + " +
                     ::testing::PrintToString(request));
        ASSERT_EQ(inserter.commit(focus(), request, 0, 0).code, 0);
        const UndoTicket &ticket = inserter.ticket;

        // The ticket the plain reading would have made.
        uint64_t start = 0;
        const uint32_t lower = std::min(cursor, anchor);
        if (port.text.valid && lower <= fieldPoints.size()) {
            start = lower;
        }
        const auto inserted = reference::decode(request);
        EXPECT_EQ(ticket.start, start);
        EXPECT_EQ(ticket.length, inserted.size());
        EXPECT_EQ(markBeforeOf(ticket), reference::mark(fieldPoints, 0, start));
        EXPECT_EQ(ticket.markText,
                  reference::mark(inserted, 0, inserted.size()));

        // What the application shows after inserting the bytes at the
        // cursor, and variations of it.
        const std::string head = encodeUtf8(fieldPoints, 0, start);
        const std::string tail = generate(random);
        const std::string shown = head + request + tail;
        const uint32_t end = static_cast<uint32_t>(start + inserted.size());
        std::vector<FieldText> reports = {
            {true, shown, end, end},
            {true, field.substr(0, field.size() / 2) + request + tail, end,
             end},
            // The field's own bytes before the insertion, cut-short
            // sequences and all.
            {true,
             field.substr(0, reference::offsetOf(field, start)) + request +
                 tail,
             end, end},
            {true, head + request.substr(0, request.size() / 2) + tail, end,
             end},
            {true, head + request, end + 1, end + 1},
            {true, head + request, end - 1, end - 1},
            {true, shown, end, 0},
            {false, shown, end, end},
            {true, "", end, end},
            {true, generate(random) + request, end, end},
        };
        std::string flipped = shown;
        if (!flipped.empty()) {
            flipped[random() % flipped.size()] ^= 0x01;
            reports.push_back({true, flipped, end, end});
        }
        UndoTicket withoutBytes = ticket;
        withoutBytes.placedReads = false;
        for (const auto &report : reports) {
            SCOPED_TRACE(::testing::PrintToString(report.text));
            const int32_t expected = reference::place(ticket, report);
            EXPECT_EQ(placeOf(ticket, report), expected);
            EXPECT_EQ(placeOf(withoutBytes, report), expected);
            if (reference::wellFormed(report.text)) {
                FieldText counted = report;
                counted.wellFormed = true;
                EXPECT_EQ(placeOf(ticket, counted), expected);
                EXPECT_EQ(placeOf(withoutBytes, counted), expected);
            }
        }

        // Another insertion into the field as shown, the cursor at `at`:
        // its ticket and the field showing it in place.
        const auto shownPoints = reference::decode(shown);
        auto insertInto = [&](uint32_t at) {
            port.text =
                Surround{true, shown, at, at,
                         reference::wellFormed(shown) && coin(random) == 1};
            ASSERT_EQ(inserter.commit(focus(), request, 0, 0).code, 0);
            const uint64_t start = at <= shownPoints.size() ? at : 0;
            EXPECT_EQ(inserter.ticket.start, start);
            EXPECT_EQ(markBeforeOf(inserter.ticket),
                      reference::mark(shownPoints, 0, start));
            const auto cursor = static_cast<uint32_t>(start + inserted.size());
            const FieldText inPlace{
                true,
                shown.substr(0, reference::offsetOf(shown, start)) + request,
                cursor, cursor};
            EXPECT_EQ(placeOf(inserter.ticket, inPlace),
                      reference::place(inserter.ticket, inPlace));
        };
        // The next one mostly at or after the end of this one: its ticket
        // goes on from what this one saw.
        std::uniform_int_distribution<uint32_t> later(
            coin(random) ? 0 : std::min<uint32_t>(end, shownPoints.size() + 1),
            shownPoints.size() + 1);
        const uint32_t next = later(random);
        insertInto(next);
        // And one more into a field that has not reported that one, the
        // cursor where it was or further on: its ticket goes on from the
        // same bytes before.
        std::uniform_int_distribution<uint32_t> further(next,
                                                        shownPoints.size() + 1);
        insertInto(coin(random) ? next : further(random));
    }
}

// What an engine's deletion of the code point before the cursor leaves,
// which the host does not count: shorter, the cursor one back.
FieldText deletedBefore(FieldText field) {
    if (field.valid && field.cursor > 0 &&
        field.cursor <= reference::decode(field.text).size()) {
        const size_t from = reference::offsetOf(field.text, field.cursor - 1);
        field.text.erase(from,
                         reference::offsetOf(field.text, field.cursor) - from);
        field.anchor = --field.cursor;
    }
    return field;
}

// A field of generated text with the cursor and anchor anywhere near it.
FieldText generatedField(std::mt19937 &random) {
    FieldText field;
    field.text = generate(random);
    field.valid = random() % 8 != 0;
    field.wellFormed = reference::wellFormed(field.text) && random() % 2 == 0;
    const auto cursors =
        cursorsOf(reference::decode(field.text).size(), random);
    field.cursor = cursors[random() % cursors.size()];
    field.anchor =
        random() % 2 == 0 ? field.cursor : cursors[random() % cursors.size()];
    return field;
}

// Answers given again under an unchanged revision are those a fresh reading
// gives: for the same text asked again, a new text or the same one
// reported under a new revision, another field of the same size under the
// same one, and an engine's deletion that the host did not count.
TEST(FastPathDifferential, RememberedQueriesMatchThePlainReading) {
    std::mt19937 random(2024);
    QueryMemo memo;
    FieldText field = generatedField(random);
    field.revision = 1;
    std::string id = "f1";
    for (int round = 0; round < rounds * 4; ++round) {
        switch (random() % 5) {
        case 0:
            field = generatedField(random);
            field.revision = round + 2;
            break;
        case 1:
            field.revision = round + 2;
            break;
        case 2:
            break;
        case 3:
            field = deletedBefore(field);
            break;
        default:
            // The same size, cursor and anchor, under the same revision.
            id = id == "f1" ? "f2" : "f1";
            std::shuffle(field.text.begin(), field.text.end(), random);
            field.wellFormed =
                field.wellFormed && reference::wellFormed(field.text);
            break;
        }
        SCOPED_TRACE(::testing::PrintToString(field.text) + " at " +
                     std::to_string(field.cursor) + "/" +
                     std::to_string(field.anchor) + ", round " +
                     std::to_string(round));
        EXPECT_EQ(memo.posOf(id, field),
                  reference::pos(field.valid, field.text, field.cursor));
        EXPECT_EQ(memo.aroundOf(id, field),
                  reference::around(field.valid, field.text, field.cursor,
                                    field.anchor));
    }
}

// An inserter for the ticket twins: field f1 of an undo application.
struct TicketSide {
    FakePort port;
    FocusTracker tracker{41};
    Inserter inserter{tracker, port};

    TicketSide() {
        port.undoApp = true;
        tracker.focusIn("f1", 0, false);
    }
};

void expectSameTicket(const UndoTicket &told, const UndoTicket &untold) {
    EXPECT_EQ(told.active, untold.active);
    EXPECT_EQ(told.live, untold.live);
    EXPECT_EQ(told.confirmed, untold.confirmed);
    EXPECT_EQ(told.insertion, untold.insertion);
    EXPECT_EQ(told.start, untold.start);
    EXPECT_EQ(told.length, untold.length);
    EXPECT_EQ(markBeforeOf(told), markBeforeOf(untold));
    EXPECT_EQ(told.markText, untold.markText);
    EXPECT_EQ(told.placed, untold.placed);
    EXPECT_EQ(told.placedReads, untold.placedReads);
    EXPECT_EQ(told.updates, untold.updates);
    EXPECT_EQ(told.firstMisplaced, untold.firstMisplaced);
    EXPECT_EQ(told.reason, untold.reason);
}

void expectSameReports(const std::vector<TicketReport> &told,
                       const std::vector<TicketReport> &untold) {
    ASSERT_EQ(told.size(), untold.size());
    for (size_t k = 0; k < told.size(); ++k) {
        EXPECT_EQ(told[k].kind, untold[k].kind);
        EXPECT_EQ(told[k].number, untold[k].number);
        EXPECT_EQ(told[k].code, untold[k].code);
        EXPECT_EQ(told[k].insertion, untold[k].insertion);
        EXPECT_EQ(told[k].updates, untold[k].updates);
        EXPECT_EQ(told[k].firstMisplaced, untold[k].firstMisplaced);
        EXPECT_EQ(told[k].reason, untold[k].reason);
    }
}

// What the first of two twins does differently: it is told the host's
// revisions, or it makes its tickets once each Commit has returned.
struct Twist {
    bool revisions = false;
    bool deferred = false;
};

// The first twin does, step for step, what the plain second one does:
// commits into a field that reported the last one and into one that did
// not, reports of the text in place, of the same text again and of another
// text, checks under an unchanged revision, and an engine's deletion that
// the host did not count.
void expectTwinsAlike(unsigned seed, Twist twist) {
    std::mt19937 random(seed);
    for (int round = 0; round < rounds / 3; ++round) {
        TicketSide told;
        TicketSide untold;
        told.inserter.defersTickets = twist.deferred;
        uint64_t revision = 1;
        FieldText field = generatedField(random);
        auto show = [&](const FieldText &shown) {
            field = shown;
            told.port.text = shown;
            told.port.text.revision = twist.revisions ? revision : 0;
            untold.port.text = shown;
        };
        auto update = [&](const FieldText &shown) {
            ++revision;
            show(shown);
            for (TicketSide *side : {&told, &untold}) {
                side->inserter.surroundUpdated(
                    "f1", side->port.surround(side->port.field));
            }
        };
        show(field);
        std::string request;
        for (int step = 0; step < 12; ++step) {
            const int pick = static_cast<int>(random() % 6);
            SCOPED_TRACE(::testing::PrintToString(field.text) + " at " +
                         std::to_string(field.cursor) + ", step " +
                         std::to_string(step) + ": " + std::to_string(pick));
            switch (pick) {
            case 0: {
                request = generate(random);
                if (request.empty()) {
                    request = "x";
                }
                const auto code =
                    told.inserter.commit(told.tracker.number, request, 0, 0)
                        .code;
                EXPECT_EQ(told.inserter.hasDeferredTicket(), twist.deferred);
                told.inserter.makeDeferredTicket();
                EXPECT_FALSE(told.inserter.hasDeferredTicket());
                EXPECT_EQ(
                    code,
                    untold.inserter.commit(untold.tracker.number, request, 0, 0)
                        .code);
                break;
            }
            case 1: {
                // The field shows the last insertion in place.
                const UndoTicket &ticket = told.inserter.ticket;
                FieldText shown = field;
                shown.valid = true;
                shown.text = ticket.placed + generate(random);
                shown.cursor = shown.anchor =
                    static_cast<uint32_t>(ticket.start + ticket.length);
                shown.wellFormed = reference::wellFormed(shown.text);
                update(shown);
                break;
            }
            case 2:
                update(field);
                break;
            case 3:
                update(generatedField(random));
                break;
            case 4:
                EXPECT_EQ(told.inserter.undoCheck(told.tracker.number),
                          untold.inserter.undoCheck(untold.tracker.number));
                break;
            default:
                show(deletedBefore(field));
                break;
            }
            EXPECT_EQ(told.port.calls, untold.port.calls);
            expectSameReports(told.port.ticketReports,
                              untold.port.ticketReports);
            expectSameTicket(told.inserter.ticket, untold.inserter.ticket);
        }
    }
}

TEST(FastPathDifferential, RevisionsChangeNoOutcome) {
    expectTwinsAlike(31337, {true, false});
}

// A ticket made after the Commit's text went to the field is the ticket
// made before it.
TEST(FastPathDifferential, DeferredTicketsChangeNoOutcome) {
    expectTwinsAlike(2718, {false, true});
}

} // namespace
} // namespace vestrel::testing
