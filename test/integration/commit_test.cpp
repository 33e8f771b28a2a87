// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "addonfixture.h"
#include "utf8.h"

namespace vestrel::testing {
namespace {

// Cyrillic, CJK, an emoji ZWJ sequence with skin tones, combining marks.
const std::string mixedText =
    "Съешь же ещё 这些 👩🏽‍🤝‍👨🏿 "
    "cafe\xCC\x81 n\xCC\x83"
    "o!";
// Counted in code points, not in bytes or visible letters: "cafe\xCC\x81" adds 5, though it takes
// 6 bytes and shows 4 letters. It must stay below `mixedText`, as the constants of one source file
// are initialized in order.
const int32_t mixedLength = decodeUtf8(mixedText).size();
const std::string mixedCount = std::to_string(mixedLength);

// The four numbers of a Committed signal in the order they are sent. Code 1 means that more chunks
// follow; the other codes these tests expect end the job.
struct Committed {
    int32_t job, code, delivered, total;
    bool operator==(const Committed &) const = default;
};

// GoogleTest prints values with this when a comparison fails. It finds the operator by the type's
// namespace, so the two must stay together.
std::ostream &operator<<(std::ostream &os, const Committed &c) {
    return os << "(" << c.job << ", " << c.code << ", " << c.delivered << ", "
              << c.total << ")";
}

class CommitTest : public AddonTest {
protected:
    CommitTest() {
        field = newTestField();
        focusIn(field);
        // Read after the focus change, because entering a field hands out a new number and Commit
        // refuses an outdated one with code 2.
        number = focusNumber();
    }
    Reply commit(const std::string &text, int32_t chunk = 0,
                 int32_t pause = 0) {
        return ownerCall("Commit", Args().i(number).s(text).i(chunk).i(pause));
    }
    Committed nextCommitted() {
        const auto s = nextSignal("Committed");
        // The four numbers are read only when the signal really carries them. Otherwise the result
        // is all zeros, whose code 0 also ends a loop that waits for code 1 to pass.
        if (s.signature() != "iiii") {
            ADD_FAILURE() << "Committed with signature " << s.signature();
            return {};
        }
        return {s.i(0), s.i(1), s.i(2), s.i(3)};
    }

    fcitx::InputContext *field = nullptr;
    int32_t number = 0;
};

TEST_F(CommitTest, OnePieceArrivesByteForByte) {
    const auto reply = commit(mixedText);
    ASSERT_TRUE(reply.ok()) << reply.errorMessage();
    // The reply holds the code, the job and the code points delivered so far. Job 0 means that
    // none was started.
    EXPECT_EQ(reply.signature(), "iii");
    EXPECT_EQ(reply.i(0), 0);
    EXPECT_EQ(reply.i(1), 0);
    EXPECT_EQ(reply.i(2), mixedLength);
    EXPECT_EQ(commitsTo(field), std::vector<std::string>{mixedText});
    // The reply has told everything about a text sent in one piece, so no Committed signal may
    // follow it.
    EXPECT_TRUE(pendingSignals("Committed").empty());
    EXPECT_EQ(logMessages().back(), "Commit: номер " + std::to_string(number) +
                                        ", код 0, отдано " + mixedCount +
                                        " из " + mixedCount);
}

TEST_F(CommitTest, PacedJobArrivesChunkByChunk) {
    // Ten letters in chunks of 4 make three chunks. The first is delivered with the reply (4), the
    // second brings the count to 8 with code 1, and the last two letters bring it to 10 with code
    // 0.
    const auto reply = commit("abcdefghij", 4, 20);
    ASSERT_TRUE(reply.ok()) << reply.errorMessage();
    const int32_t job = reply.i(1);
    EXPECT_EQ(reply.i(0), 1);
    EXPECT_GT(job, 0);
    EXPECT_EQ(reply.i(2), 4);
    EXPECT_EQ(nextCommitted(), (Committed{job, 1, 8, 10}));
    EXPECT_EQ(nextCommitted(), (Committed{job, 0, 10, 10}));
    EXPECT_EQ(commitsTo(field),
              (std::vector<std::string>{"abcd", "efgh", "ij"}));
    const auto last = logMessages().back();
    // The line ends in a measured delay that differs from run to run, so only its start is
    // compared: rfind() with position 0 returns 0 just when the line begins with the given text.
    EXPECT_EQ(last.rfind("Commit: номер " + std::to_string(number) +
                             ", задание " + std::to_string(job) +
                             ", код 0, отдано 10 из 10, кусков 3 из 3, "
                             "наибольшее опоздание ",
                         0),
              0u)
        << last;
}

TEST_F(CommitTest, PacedMixedTextLaidEndToEndIsTheText) {
    const auto reply = commit(mixedText, 3, 10);
    ASSERT_EQ(reply.i(0), 1);
    Committed last;
    // Ends at the first code other than 1. If a signal fails to come, nextCommitted() returns
    // zeros, so the loop stops and the comparison after it fails.
    do {
        last = nextCommitted();
    } while (last.code == 1);
    EXPECT_EQ(last, (Committed{reply.i(1), 0, mixedLength, mixedLength}));
    std::string joined;
    for (const auto &chunk : commitsTo(field)) {
        joined += chunk;
    }
    // Where the cuts fall is not checked, only that the chunks, joined in order, lose and change
    // nothing.
    EXPECT_EQ(joined, mixedText);
}

TEST_F(CommitTest, RefusalCodes) {
    // No focus has been given `number + 1` yet, so the number does not match the current one.
    EXPECT_EQ(ownerCall("Commit", Args().i(number + 1).s("x").i(0).i(0)).i(0),
              2);
    // The pause of 5 s holds the job at its first chunk, "ab", while the second call comes in.
    // That call is refused with 4 and must add nothing to the field.
    const auto paced = commit("abcdefgh", 2, 5000);
    ASSERT_EQ(paced.i(0), 1);
    const auto busy = commit("x");
    EXPECT_EQ(busy.i(0), 4);
    EXPECT_EQ(busy.i(1), 0);
    EXPECT_EQ(busy.i(2), 0);
    EXPECT_EQ(commitsTo(field), std::vector<std::string>{"ab"});
}

TEST_F(CommitTest, InvalidArgumentsComeBackAsErrors) {
    // Each row breaks one rule. A pause of 9 and a text of 1048577 bytes lie one past their
    // limits; nine chunks of one letter with 10 s between them take 80 s, over the 60 allowed.
    const struct {
        std::string text;
        int32_t chunk, pause;
        std::string message;
    } cases[] = {
        {"", 0, 0, "пустой текст"},
        {"abc", -1, 0, "chunk меньше 0"},
        {"abc", 1, 9, "pause_ms вне 10…10000"},
        {std::string(9, 'a'), 1, 10000, "задание дольше 60 с"},
        {std::string(1048577, 'a'), 0, 0, "текст больше 1 МиБ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const auto reply = commit(c.text, c.chunk, c.pause);
        EXPECT_EQ(reply.errorName(), invalidArgs);
        EXPECT_EQ(reply.errorMessage(), c.message);
        // The log names the kind of error but not the message that the caller gets.
        EXPECT_EQ(logMessages().back(),
                  "Commit: номер " + std::to_string(number) + ", InvalidArgs");
    }
    EXPECT_TRUE(commitsTo(field).empty());
}

TEST_F(CommitTest, FocusMovedDuringAJobEndsItAndNothingLandsElsewhere) {
    auto *second = newTestField("other");
    const auto reply = commit("abcdefghij", 4, 200);
    ASSERT_EQ(reply.i(0), 1);
    // The pause of 200 ms leaves room for both changes before the next chunk is due. With the
    // second field focused the job ends with code 2, as the number has moved on; with the focus
    // merely lost it would be 3, as in the next test.
    focusOut(field);
    focusIn(second);
    EXPECT_EQ(nextCommitted(), (Committed{reply.i(1), 2, 4, 10}));
    EXPECT_EQ(commitsTo(field), std::vector<std::string>{"abcd"});
    EXPECT_TRUE(commitsTo(second).empty());
    EXPECT_EQ(logMessages().back(), "Commit: номер " + std::to_string(number) +
                                        ", задание " +
                                        std::to_string(reply.i(1)) + ", код 2");
}

TEST_F(CommitTest, LostFocusDuringAJobEndsIt) {
    const auto reply = commit("abcdefghij", 4, 200);
    ASSERT_EQ(reply.i(0), 1);
    focusOut(field);
    EXPECT_EQ(nextCommitted(), (Committed{reply.i(1), 3, 4, 10}));
    EXPECT_EQ(commitsTo(field), std::vector<std::string>{"abcd"});
}

// A job belongs to the owner that started it: when the name changes hands
// or its owner leaves, the job ends at once, and its last Committed goes to
// that peer alone.
TEST_F(CommitTest, OwnerChangeEndsAJobAndTellsOnlyItsStarter) {
    // The two flags choose how the owner loses the name and whether someone else takes it. With
    // both false the name is left without an owner.
    struct Case {
        const char *name;
        bool leaveTheBus;
        bool strangerTakesTheName;
    };
    const Case cases[] = {
        {"the owner gives the name up", false, false},
        {"the name changes hands", false, true},
        {"the owner leaves the bus", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each row an addon without a job and an empty list of commits. The fields of the
        // old instance are gone with it, hence the new field and number below.
        restartInstance();
        field = newTestField();
        focusIn(field);
        number = focusNumber();
        // The pause outlasts the test: only the owner change can end it.
        const auto reply = commit("abcdefghij", 4, 10000);
        ASSERT_EQ(reply.i(0), 1);
        if (c.leaveTheBus) {
            // Dropping the peer ends its connection, and the name goes with it, so there is no
            // releaseName() in this branch.
            owner.reset();
        } else {
            owner->releaseName(companionName);
        }
        if (c.strangerTakesTheName) {
            ASSERT_TRUE(stranger->requestName(companionName));
            // Answered after the addon has seen every owner change.
            EXPECT_TRUE(call(*stranger, "Context").ok());
        }
        // After leaving the bus the owner can't receive anything, and `owner` is null here, which
        // nextSignal() would dereference.
        if (!c.leaveTheBus) {
            EXPECT_EQ(nextCommitted(), (Committed{reply.i(1), 5, 4, 10}));
        }
        // Read on the instance's thread: done with the owner change, the
        // job's log line (written after its signal) included.
        EXPECT_EQ(commitsTo(field), std::vector<std::string>{"abcd"});
        EXPECT_EQ(logMessages().back(),
                  "Commit: номер " + std::to_string(number) + ", задание " +
                      std::to_string(reply.i(1)) +
                      ", код 5, отдано 4 из 10, кусков 1 из 3, наибольшее "
                      "опоздание 0 мкс");
        // The stranger subscribed to the interface's signals in the fixture, so a broadcast
        // Committed would be in its queue.
        for (const auto &signal : stranger->drainSignals()) {
            EXPECT_NE(signal.member, "Committed");
        }
        // Returns the name to the owner for the next row. The stranger has to let go first, and an
        // owner that left the bus needs a new connection.
        if (c.strangerTakesTheName) {
            stranger->releaseName(companionName);
        }
        if (!owner) {
            owner = std::make_unique<BusPeer>(bus.address());
        }
        ASSERT_TRUE(owner->requestName(companionName));
    }
}

// A failure inside a job's expiry ends the job; the addon stays usable.
TEST_F(CommitTest, FailedExpiryEndsTheJob) {
    // An EditorField is used because its commits can be made to throw. It takes the focus from
    // `field`, so the number has to be read again.
    auto *editor = focusedEditor("gedit", "", "");
    number = focusNumber();
    const auto reply =
        ownerCall("Commit", Args().i(number).s("abcdefghij").i(4).i(20));
    ASSERT_EQ(reply.i(0), 1);
    // Set on the loop's thread, where commitStringImpl() reads it when the second chunk comes.
    host->onLoop([editor] { editor->commitsThrow = true; });
    // The count stays at 4: the chunk that threw is not counted as delivered.
    EXPECT_EQ(nextCommitted(), (Committed{reply.i(1), 5, 4, 10}));
    EXPECT_TRUE(logged("сбой в таймере вставки: поле не приняло текст"));
    host->onLoop([editor] { editor->commitsThrow = false; });
    EXPECT_EQ(ownerCall("Commit", Args().i(number).s("ok").i(0).i(0)).i(0), 0);
    // "efgh" is missing because commitStringImpl() throws before it records the text.
    EXPECT_EQ(host->onLoop([editor] { return editor->commits; }),
              (std::vector<std::string>{"abcd", "ok"}));
}

TEST_F(CommitTest, NoFocusAndDisabledField) {
    // The field keeps the focus here, yet the refusal is the same code 3 as with no field at all.
    setCapabilities(field, fcitx::CapabilityFlag::Disable);
    EXPECT_EQ(commit("x").i(0), 3);
    setCapabilities(field, fcitx::CapabilityFlags());
    number = focusNumber(); // turning the input method back on moved it
    focusOut(field);
    EXPECT_EQ(commit("x").i(0), 3);
    EXPECT_TRUE(commitsTo(field).empty());
}

TEST_F(CommitTest, PasswordFieldGetsTheTextInOnePieceWithNoLengthsLogged) {
    setCapabilities(field, fcitx::CapabilityFlag::Password);
    // The change of capabilities has moved the number, so the one from the constructor no longer
    // holds.
    number = focusNumber();
    const auto reply = commit("hunter2 secret", 2, 10);
    // Chunks of 2 would split these 14 characters into 7 pieces, but in a password field chunk and
    // pause are set aside: the code is 0 and no job runs.
    EXPECT_EQ(reply.i(0), 0);
    EXPECT_EQ(reply.i(2), 14);
    EXPECT_EQ(commitsTo(field), std::vector<std::string>{"hunter2 secret"});
    // Other one-piece commits log how much was delivered; here that would give away the length of
    // a password.
    EXPECT_EQ(logMessages().back(),
              "Commit: номер " + std::to_string(number) + ", код 0");
}

} // namespace
} // namespace vestrel::testing
