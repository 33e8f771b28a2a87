// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// JSON-RPC 2.0 for `serve`: the requests a line holds, checked against the
// methods of vestrel.Input1 and their argument names, and the lines that
// go back. Nothing here touches the bus.
#ifndef VESTRELCTL_RPC_H
#define VESTRELCTL_RPC_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vestrelctl {

enum class RpcMethod {
    context,
    around,
    commit,
    undoCheck,
    undo,
    cue,
    cueOff,
    key
};

namespace rpcCode {
constexpr int parseError = -32700;
constexpr int invalidRequest = -32600;
constexpr int methodNotFound = -32601;
constexpr int invalidParams = -32602;
// A failure on the bus, the addon's refusals other than InvalidArgs.
constexpr int busError = -32000;
} // namespace rpcCode

struct RpcCall {
    RpcMethod method = RpcMethod::context;
    // None: the current focus number.
    std::optional<int32_t> number;
    std::string text;
    int32_t chunk = 0;
    int32_t pauseMs = 100;
    std::string inserted;
    std::string replacement;
    std::string up;
    std::string pre;
    std::string down;
    std::string keys;
};

struct RpcError {
    int code = 0;
    std::string message;
    // The D-Bus error name, as data.name; empty for none.
    std::string name;
};

// One request of a line: a call to make, or an error to answer with.
struct RpcRequest {
    // The id as JSON text ("null" for a request whose id could not be
    // read); none for a notification, which gets no response.
    std::optional<std::string> id;
    std::optional<RpcCall> call;
    std::optional<RpcError> error;
};

struct RpcLine {
    // A batch: the responses go back together, as one array.
    bool batch = false;
    std::vector<RpcRequest> requests;
};

RpcLine decodeLine(std::string_view line);

std::string resultResponse(const std::string &id, const std::string &result);
std::string errorResponse(const std::string &id, const RpcError &error);
std::string notification(const char *method, const std::string &params);

} // namespace vestrelctl

#endif // VESTRELCTL_RPC_H
