// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "rpc.h"

#include "dbusstring.h"
#include "jsonobject.h"
#include "jsonvalue.h"

#include <cmath>
#include <limits>

namespace vestrelctl {
namespace {

// Turns a line of JSON-RPC 2.0 into checked calls and builds the messages that go back.
// decodeLine() parses the line and splits a batch; decodeRequest() checks each message and finds
// its method in a table, whose entry readParams() uses to fill an RpcCall. Faults are stored in
// the request as an RpcError, not thrown, so one bad item of a batch leaves the others intact. A
// request ends with either a call or an error, and one without an id is a notification.
enum class ArgType { number, string };

// The name is both the key looked up in params and the one store() uses to choose a field.
struct Arg {
    const char *name;
    ArgType type;
    bool required;
};

struct MethodShape {
    const char *name;
    RpcMethod method;
    std::vector<Arg> args;
};

// The in arguments of vestrel.Input1 by their names in the interface file.
const std::vector<MethodShape> &methodShapes() {
    // Built once, on first use. A new argument needs its own branch in store() too, where names
    // not listed fall through to pauseMs or down.
    static const std::vector<MethodShape> shapes = {
        {"Context", RpcMethod::context, {}},
        {"Around", RpcMethod::around, {}},
        {"Commit",
         RpcMethod::commit,
         {{"number", ArgType::number, false},
          {"text", ArgType::string, true},
          {"chunk", ArgType::number, false},
          {"pause_ms", ArgType::number, false}}},
        {"UndoCheck",
         RpcMethod::undoCheck,
         {{"number", ArgType::number, false}}},
        {"Undo",
         RpcMethod::undo,
         {{"number", ArgType::number, false},
          {"inserted", ArgType::string, true},
          {"replacement", ArgType::string, true}}},
        {"Cue",
         RpcMethod::cue,
         {{"up", ArgType::string, true},
          {"pre", ArgType::string, false},
          {"down", ArgType::string, false}}},
        {"CueOff", RpcMethod::cueOff, {}},
        {"Key",
         RpcMethod::key,
         {{"number", ArgType::number, false}, {"keys", ArgType::string, true}}},
    };
    return shapes;
}

// The empty name makes errorResponse() leave out the data member.
RpcError invalid(int code, std::string message) {
    return RpcError{code, std::move(message), ""};
}

// Lists the names for error messages, e.g. "number, text, chunk, pause_ms" for Commit.
std::string argList(const MethodShape &shape) {
    std::string list;
    for (const auto &arg : shape.args) {
        list += (list.empty() ? "" : ", ") + std::string(arg.name);
    }
    return list.empty() ? "no arguments" : list;
}

// The type of the value picks the overload. Only names from the table may come here, as whatever
// is not number or chunk lands in pauseMs.
void store(RpcCall &call, const std::string &name, int32_t value) {
    if (name == "number") {
        call.number = value;
    } else if (name == "chunk") {
        call.chunk = value;
    } else {
        call.pauseMs = value;
    }
}

// The last alternative catches the remaining name, down, so here too the name must come from the
// table.
void store(RpcCall &call, const std::string &name, std::string value) {
    std::string *slot = name == "text"          ? &call.text
                        : name == "inserted"    ? &call.inserted
                        : name == "replacement" ? &call.replacement
                        : name == "up"          ? &call.up
                        : name == "pre"         ? &call.pre
                        : name == "keys"        ? &call.keys
                                                : &call.down;
    *slot = std::move(value);
}

// The call that `params` make of `shape`, or why they cannot.
std::optional<RpcError> readParams(const MethodShape &shape,
                                   const JsonValue *params, RpcCall &call) {
    const std::string of = std::string(" of ") + shape.name;
    // Missing params count as no arguments, but an explicit null or an array is refused, since
    // arguments are matched by name only.
    if (params && params->type != JsonValue::Type::object) {
        return invalid(rpcCode::invalidParams,
                       "params must be an object of named arguments (" +
                           argList(shape) + ")");
    }
    if (params) {
        // Names are checked before values, so a misspelt argument is reported as unknown rather
        // than as a missing one.
        for (const auto &[name, value] : params->members) {
            bool known = false;
            for (const auto &arg : shape.args) {
                known = known || name == arg.name;
            }
            if (!known) {
                return invalid(rpcCode::invalidParams,
                               "unknown argument \"" + name + "\"" + of +
                                   " (it takes " + argList(shape) + ")");
            }
        }
    }
    // Goes in table order and stops at the first fault. The call may then be partly filled;
    // decodeRequest() drops it.
    for (const auto &arg : shape.args) {
        const JsonValue *value = params ? params->member(arg.name) : nullptr;
        const std::string named = std::string("\"") + arg.name + "\"" + of;
        if (!value) {
            if (arg.required) {
                return invalid(rpcCode::invalidParams, named + " is missing");
            }
            // An optional argument left out keeps the value its field had in the fresh RpcCall.
            continue;
        }
        if (arg.type == ArgType::number) {
            const double n = value->number;
            // Judged by value, not spelling: 3.0 and 1e2 pass as 3 and 100, while 1.5 and
            // 2147483648 are refused. The range must be checked before the cast below, because
            // converting a double that does not fit an int32_t is undefined.
            if (value->type != JsonValue::Type::number || std::trunc(n) != n ||
                n < std::numeric_limits<int32_t>::min() ||
                n > std::numeric_limits<int32_t>::max()) {
                return invalid(rpcCode::invalidParams,
                               named + " must be a whole number from "
                                       "-2147483648 to 2147483647");
            }
            store(call, arg.name, static_cast<int32_t>(n));
            continue;
        }
        if (value->type != JsonValue::Type::string) {
            return invalid(rpcCode::invalidParams, named + " must be a string");
        }
        if (const auto bad = firstBadByte(value->string)) {
            return invalid(rpcCode::invalidParams,
                           named + " cannot be sent as a D-Bus string: byte " +
                               std::to_string(*bad) +
                               " is a NUL or a noncharacter");
        }
        store(call, arg.name, value->string);
    }
    return std::nullopt;
}

// The id is read first so that later errors can carry it. A malformed message is answered even
// without an id, under null; a wrong method name or bad params leave the id absent, so a
// notification with such a fault stays unanswered.
RpcRequest decodeRequest(const JsonValue &message) {
    RpcRequest request;
    if (message.type != JsonValue::Type::object) {
        request.id = "null";
        request.error =
            invalid(rpcCode::invalidRequest, "a request must be a JSON object");
        return request;
    }
    if (const JsonValue *id = message.member("id")) {
        switch (id->type) {
        case JsonValue::Type::null:
            request.id = "null";
            break;
        case JsonValue::Type::number:
            request.id = id->numberText;
            break;
        case JsonValue::Type::string:
            // The id is kept as JSON text, ready for raw(), so a string is quoted and escaped
            // again.
            request.id = jsonString(id->string);
            break;
        default:
            request.id = "null";
            request.error = invalid(rpcCode::invalidRequest,
                                    "id must be a string, a number or null");
            return request;
        }
    }
    const JsonValue *version = message.member("jsonrpc");
    const JsonValue *method = message.member("method");
    if (!version || version->type != JsonValue::Type::string ||
        version->string != "2.0") {
        // Keeps the caller's id if there was one; otherwise null makes sure that the error is
        // sent.
        request.id = request.id.value_or("null");
        request.error =
            invalid(rpcCode::invalidRequest, "\"jsonrpc\" must be \"2.0\"");
        return request;
    }
    if (!method || method->type != JsonValue::Type::string) {
        request.id = request.id.value_or("null");
        request.error =
            invalid(rpcCode::invalidRequest, "\"method\" must be a string");
        return request;
    }
    // Other members are refused, so a misspelt "params" gives an error instead of a call without
    // arguments.
    for (const auto &[name, value] : message.members) {
        if (name != "jsonrpc" && name != "method" && name != "params" &&
            name != "id") {
            request.id = request.id.value_or("null");
            request.error = invalid(rpcCode::invalidRequest,
                                    "unknown member \"" + name + "\"");
            return request;
        }
    }
    for (const auto &shape : methodShapes()) {
        // The comparison is exact, so "commit" does not find Commit.
        if (method->string == shape.name) {
            RpcCall call;
            call.method = shape.method;
            if (auto error =
                    readParams(shape, message.member("params"), call)) {
                request.error = std::move(error);
            } else {
                request.call = std::move(call);
            }
            return request;
        }
    }
    request.error = invalid(
        rpcCode::methodNotFound,
        "no method \"" + method->string +
            "\" (Context, Around, Commit, UndoCheck, Undo, Cue, CueOff, "
            "Key)");
    return request;
}

} // namespace

// The result holds at least one request whatever the line contains, since a parse error and an
// empty batch become a request with an error.
RpcLine decodeLine(std::string_view line) {
    RpcLine decoded;
    const JsonParse parse = parseJson(line);
    if (!parse.value) {
        RpcRequest request;
        request.id = "null";
        request.error =
            invalid(rpcCode::parseError, "not JSON: " + parse.error);
        decoded.requests.push_back(std::move(request));
        return decoded;
    }
    const JsonValue &value = *parse.value;
    if (value.type != JsonValue::Type::array) {
        decoded.requests.push_back(decodeRequest(value));
        return decoded;
    }
    // batch stays false here, so the answer is a single error object and not an array.
    if (value.items.empty()) {
        RpcRequest request;
        request.id = "null";
        request.error = invalid(rpcCode::invalidRequest, "an empty batch");
        decoded.requests.push_back(std::move(request));
        return decoded;
    }
    // Set for one item too, so that its answer is wrapped in an array.
    decoded.batch = true;
    for (const auto &item : value.items) {
        // An item that is itself an array is not split further; it gets the error for a
        // non-object.
        decoded.requests.push_back(decodeRequest(item));
    }
    return decoded;
}

// Both arguments must be JSON text already: id 7 and result {"code":0} give
// {"jsonrpc":"2.0","id":7,"result":{"code":0}}.
std::string resultResponse(const std::string &id, const std::string &result) {
    return JsonObject()
        .string("jsonrpc", "2.0")
        .raw("id", id)
        .raw("result", result)
        .text();
}

std::string errorResponse(const std::string &id, const RpcError &error) {
    JsonObject body;
    body.number("code", error.code).string("message", error.message);
    // Only errors that carry a name, such as a D-Bus error name, get "data":{"name":...}.
    if (!error.name.empty()) {
        body.raw("data", JsonObject().string("name", error.name).text());
    }
    return JsonObject()
        .string("jsonrpc", "2.0")
        .raw("id", id)
        .raw("error", body.text())
        .text();
}

// Has no id member, which lets the reader tell it from a response. params must be JSON text
// already.
std::string notification(const char *method, const std::string &params) {
    return JsonObject()
        .string("jsonrpc", "2.0")
        .string("method", method)
        .raw("params", params)
        .text();
}

} // namespace vestrelctl
