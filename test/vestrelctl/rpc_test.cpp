// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The JSON-RPC requests of `serve`, checked against vestrel.Input1's
// methods and argument names before anything goes on the bus.
#include "rpc.h"

#include <gtest/gtest.h>

#include <random>

namespace vestrelctl {
namespace {

// Decodes a line that must give one request outside a batch. A function that returns a value
// cannot use ASSERT, so at() guards the access: with no requests it throws, which gtest reports as
// a failure, where [0] would be undefined. The request is returned by value because decoded ends
// here.
RpcRequest only(const std::string &line) {
    const RpcLine decoded = decodeLine(line);
    EXPECT_FALSE(decoded.batch);
    EXPECT_EQ(decoded.requests.size(), 1u);
    return decoded.requests.at(0);
}

// params and id are pasted in as raw JSON, so a string id must bring its own quotes. Empty params
// leave the member out altogether, which is not the same request as one with "{}".
std::string request(const std::string &method, const std::string &params,
                    const std::string &id = "1") {
    return R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":")" + method + "\"" +
           (params.empty() ? "" : ",\"params\":" + params) + "}";
}

TEST(RpcTest, CallsTakeTheInterfaceArgumentNames) {
    const auto commit = only(request(
        "Commit", R"({"number":7,"text":"Привет","chunk":2,"pause_ms":50})"));
    ASSERT_TRUE(commit.call) << commit.error->message;
    // The id is held as JSON text, not as a number, so that it can go back into the response
    // exactly as it came.
    EXPECT_EQ(commit.id, "1");
    EXPECT_EQ(commit.call->method, RpcMethod::commit);
    EXPECT_EQ(commit.call->number, 7);
    EXPECT_EQ(commit.call->text, "Привет");
    EXPECT_EQ(commit.call->chunk, 2);
    EXPECT_EQ(commit.call->pauseMs, 50);

    // Left out: number is the current one, chunk 0, pause_ms 100.
    const auto plain = only(request("Commit", R"({"text":"a"})"));
    ASSERT_TRUE(plain.call);
    EXPECT_EQ(plain.call->number, std::nullopt);
    EXPECT_EQ(plain.call->chunk, 0);
    EXPECT_EQ(plain.call->pauseMs, 100);

    const auto undo = only(
        request("Undo", R"({"inserted":"a","replacement":"b","number":-5})"));
    ASSERT_TRUE(undo.call);
    EXPECT_EQ(undo.call->method, RpcMethod::undo);
    // Negative numbers are valid, and the arguments are found by name: number comes last here and
    // first in the Commit above.
    EXPECT_EQ(undo.call->number, -5);
    EXPECT_EQ(undo.call->inserted, "a");
    EXPECT_EQ(undo.call->replacement, "b");

    const auto cue = only(request("Cue", R"({"up":"u","down":"d"})"));
    ASSERT_TRUE(cue.call);
    EXPECT_EQ(cue.call->up, "u");
    // A cue part left out becomes an empty string and is no error, unlike the replacement of Undo,
    // which must be given.
    EXPECT_EQ(cue.call->pre, "");
    EXPECT_EQ(cue.call->down, "d");

    const auto key = only(request("Key", R"({"keys":"ctrl+a BackSpace"})"));
    ASSERT_TRUE(key.call);
    EXPECT_EQ(key.call->method, RpcMethod::key);
    EXPECT_EQ(key.call->number, std::nullopt);
    EXPECT_EQ(key.call->keys, "ctrl+a BackSpace");

    // Methods that can be called with no arguments at all. UndoCheck still takes an optional
    // number, as the last case of this test shows.
    const std::pair<const char *, RpcMethod> bare[] = {
        {"Context", RpcMethod::context},
        {"Around", RpcMethod::around},
        {"UndoCheck", RpcMethod::undoCheck},
        {"CueOff", RpcMethod::cueOff}};
    for (const auto &[name, method] : bare) {
        SCOPED_TRACE(name);
        // Missing params and an empty object must decode to the same call.
        for (const std::string params : {"", "{}"}) {
            const auto call = only(request(name, params));
            ASSERT_TRUE(call.call);
            EXPECT_EQ(call.call->method, method);
        }
    }
    // Whole numbers written with a fraction or exponent are whole still.
    const auto written = only(request("UndoCheck", R"({"number":1.2e1})"));
    ASSERT_TRUE(written.call);
    // 1.2e1 is 1.2 times 10, which is 12, so the check is on the value and not on how it is
    // spelled.
    EXPECT_EQ(written.call->number, 12);
}

TEST(RpcTest, ErrorsCarryTheirJsonRpcCodes) {
    // The code shows which stage refused the line: reading the JSON, the shape of the request, the
    // method name or its arguments. So 2147483648, one more than an int32_t holds, is a bad
    // argument, while -1e999 is a parse error because the JSON reader refuses it first. A null
    // number is not taken as one left out, and method names are matched by case.
    const struct {
        std::string line;
        int code;
        std::string message;
    } cases[] = {
        {"{bad", rpcCode::parseError, "not JSON: expected a member name"},
        {"\"\xff\"", rpcCode::parseError, "not UTF-8"},
        {"[]", rpcCode::invalidRequest, "an empty batch"},
        {"5", rpcCode::invalidRequest, "a request must be a JSON object"},
        {R"({"id":1,"method":"Context"})", rpcCode::invalidRequest,
         "\"jsonrpc\" must be \"2.0\""},
        {R"({"jsonrpc":"1.0","id":1,"method":"Context"})",
         rpcCode::invalidRequest, "\"jsonrpc\" must be \"2.0\""},
        {R"({"jsonrpc":"2.0","id":1})", rpcCode::invalidRequest,
         "\"method\" must be a string"},
        {R"({"jsonrpc":"2.0","id":1,"method":5})", rpcCode::invalidRequest,
         "\"method\" must be a string"},
        {R"({"jsonrpc":"2.0","id":{},"method":"Context"})",
         rpcCode::invalidRequest, "id must be a string, a number or null"},
        {R"({"jsonrpc":"2.0","id":1,"method":"Context","extra":1})",
         rpcCode::invalidRequest, "unknown member \"extra\""},
        {request("Comit", ""), rpcCode::methodNotFound, "no method \"Comit\""},
        {request("context", ""), rpcCode::methodNotFound,
         "no method \"context\""},
        {request("Commit", ""), rpcCode::invalidParams,
         "\"text\" of Commit is missing"},
        {request("Commit", R"(["a"])"), rpcCode::invalidParams,
         "params must be an object of named arguments (number, text, chunk, "
         "pause_ms)"},
        {request("Commit", R"({"text":"a","pause":5})"), rpcCode::invalidParams,
         "unknown argument \"pause\" of Commit (it takes number, text, chunk, "
         "pause_ms)"},
        {request("Context", R"({"number":1})"), rpcCode::invalidParams,
         "unknown argument \"number\" of Context (it takes no arguments)"},
        {request("Commit", R"({"text":5})"), rpcCode::invalidParams,
         "\"text\" of Commit must be a string"},
        {request("Commit", R"({"text":"a","chunk":"2"})"),
         rpcCode::invalidParams, "\"chunk\" of Commit must be a whole number"},
        {request("Commit", R"({"text":"a","chunk":1.5})"),
         rpcCode::invalidParams, "must be a whole number"},
        {request("Commit", R"({"text":"a","number":2147483648})"),
         rpcCode::invalidParams, "must be a whole number"},
        {request("Commit", R"({"text":"a","number":-1e999})"),
         rpcCode::parseError, "not JSON: number too large"},
        {request("Commit", R"({"text":"a","number":null})"),
         rpcCode::invalidParams, "must be a whole number"},
        {request("Commit", R"({"text":"a\u0000b"})"), rpcCode::invalidParams,
         "\"text\" of Commit cannot be sent as a D-Bus string: byte 1"},
        {request("Cue", R"({"up":"\ufffe"})"), rpcCode::invalidParams,
         "\"up\" of Cue cannot be sent as a D-Bus string: byte 0"},
        {request("Undo", R"({"inserted":"a"})"), rpcCode::invalidParams,
         "\"replacement\" of Undo is missing"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // An empty batch passes through here as well, so "[]" has to come back as a single refusal
        // that is not marked as a batch.
        const auto decoded = only(c.line);
        // ASSERT, as the checks below dereference the error.
        ASSERT_TRUE(decoded.error);
        EXPECT_FALSE(decoded.call);
        EXPECT_EQ(decoded.error->code, c.code);
        EXPECT_NE(decoded.error->message.find(c.message), std::string::npos)
            << decoded.error->message;
    }
}

TEST(RpcTest, IdsComeBackAsWrittenAndNotificationsGetNone) {
    // Quotes and escapes stay in the id. Decoding and rewriting it could change its spelling, as
    // it would turn 1.50 into 1.5, and a caller comparing text would not find its request.
    EXPECT_EQ(only(request("Context", "", "\"a\\\"b\"")).id, "\"a\\\"b\"");
    EXPECT_EQ(only(request("Context", "", "1.50")).id, "1.50");
    // An id of null is still an id and gets an answer. Only leaving the member out makes a
    // notification, which shows as nullopt.
    EXPECT_EQ(only(request("Context", "", "null")).id, "null");
    // Without an id a request is a notification, refused or not; a line
    // that is no request at all is answered with id null.
    EXPECT_EQ(only(R"({"jsonrpc":"2.0","method":"CueOff"})").id, std::nullopt);
    EXPECT_EQ(only(R"({"jsonrpc":"2.0","method":"Nope"})").id, std::nullopt);
    EXPECT_EQ(only("{bad").id, "null");
    // The request is refused for its missing "jsonrpc", but its id could be read, so the error is
    // answered under 3 and not under null.
    EXPECT_EQ(only(R"({"id":3,"method":"CueOff"})").id, "3");

    // Elements are decoded one by one and keep their order, so the unknown method and the 7, which
    // is no object, are refused without spoiling their neighbours.
    const RpcLine batch = decodeLine(
        "[" + request("Context", "", "1") + "," + request("Nope", "", "2") +
        R"(,{"jsonrpc":"2.0","method":"CueOff"},7])");
    EXPECT_TRUE(batch.batch);
    ASSERT_EQ(batch.requests.size(), 4u);
    EXPECT_TRUE(batch.requests[0].call);
    EXPECT_EQ(batch.requests[1].error->code, rpcCode::methodNotFound);
    EXPECT_EQ(batch.requests[2].id, std::nullopt);
    EXPECT_EQ(batch.requests[3].error->code, rpcCode::invalidRequest);
}

TEST(RpcTest, AnyBytesGiveACallOrAnError) {
    // Mutations of a good request and runs of JSON's own characters, the
    // kind of lines a confused caller writes: each comes back decoded or
    // refused, never anything else, and no crash.
    const std::string good = request(
        "Commit", R"({"number":1,"text":"a\u00e9","chunk":0,"pause_ms":10})");
    const std::string alphabet = "{}[]\":,\\u0123456789.eE+-truefalsn \t"
                                 "\xff\xc3\xa9\x00";
    // The fixed seed gives the same lines on every run, as the standard defines the output of
    // mt19937, so a failure can be repeated.
    std::mt19937 random(20260101);
    for (int round = 0; round < 20000; ++round) {
        std::string line = good;
        // Odd rounds build a line from nothing, and even rounds damage a copy of the good request,
        // which gets further into the decoder before it is refused.
        if (round % 2) {
            line.clear();
            // The length runs from 0 to 39, so empty lines occur too, and even those must give an
            // entry in requests.
            const size_t length = random() % 40;
            for (size_t i = 0; i < length; ++i) {
                line += alphabet[random() % alphabet.size()];
            }
        } else {
            // One to three edits. The good request is far longer than that, so erasing cannot
            // empty the line and make the modulo below divide by zero.
            for (int edits = 1 + random() % 3; edits > 0; --edits) {
                const size_t at = random() % line.size();
                const char c = alphabet[random() % alphabet.size()];
                switch (random() % 3) {
                case 0:
                    line[at] = c;
                    break;
                case 1:
                    // Inserts before an existing byte, so this never adds one after the end of the
                    // line.
                    line.insert(at, 1, c);
                    break;
                default:
                    line.erase(at, 1);
                }
            }
        }
        const RpcLine decoded = decodeLine(line);
        ASSERT_FALSE(decoded.requests.empty()) << line;
        // A random line may turn out to be a batch, so each of its requests is checked and not
        // just the first.
        for (const auto &r : decoded.requests) {
            // The two flags must differ: a request has either a call or an error, never both and
            // never neither. The line is printed on failure so that it can be tried by itself.
            ASSERT_NE(r.call.has_value(), r.error.has_value()) << line;
            if (r.error) {
                ASSERT_FALSE(r.error->message.empty()) << line;
            }
        }
    }
}

TEST(RpcTest, ResponseLines) {
    // The id and the result are already JSON and go in as they are. Quoting them again would turn
    // the object into a string.
    EXPECT_EQ(resultResponse("\"x\"", R"({"code":0})"),
              R"({"jsonrpc":"2.0","id":"x","result":{"code":0}})");
    // The third part of the error is a D-Bus error name and ends up as "name" inside "data". Text
    // beyond ASCII stays as it is in the message.
    EXPECT_EQ(errorResponse("3", {rpcCode::invalidParams, "пустой текст",
                                  "org.freedesktop.DBus.Error.InvalidArgs"}),
              R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,)"
              R"("message":"пустой текст","data":)"
              R"({"name":"org.freedesktop.DBus.Error.InvalidArgs"}}})");
    // With an empty error name the "data" member is left out entirely. The quote and the newline
    // in the message must be escaped, as a raw newline would split the response into two lines.
    EXPECT_EQ(errorResponse("null", {rpcCode::parseError, "a\"\n", ""}),
              R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,)"
              R"("message":"a\"\n"}})");
    // Carries no id, which is what tells a notification from a request that expects an answer.
    EXPECT_EQ(notification("Focus", R"({"number":5,"live":true})"),
              R"({"jsonrpc":"2.0","method":"Focus",)"
              R"("params":{"number":5,"live":true}})");
}

} // namespace
} // namespace vestrelctl
