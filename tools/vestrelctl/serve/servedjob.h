// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// A paced Commit of serve's client, carried on by a new job of the addon
// when lending vestrel.Vestrel to a typer cut the one before: the client
// sees one job, with counts over its whole text and one end.
#ifndef VESTRELCTL_SERVEDJOB_H
#define VESTRELCTL_SERVEDJOB_H

#include "lending.h"
#include "replies.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vestrelctl {

class BusClient;

class ServedJob {
public:
    // The job `job` that the addon has just started for Commit(number,
    // text, chunk, pauseMs).
    ServedJob(BusClient &client, int32_t job, int32_t number, std::string text,
              int32_t chunk, int32_t pauseMs);

    // The job id the client was given.
    int32_t id() const { return id_; }
    bool ended() const { return ended_; }
    // A lending has cut the addon's job and its end has not come yet.
    bool cutPending() const { return watch_.lent(); }
    // Whether `signal` is a Committed of the addon's job carrying this one.
    bool follows(const InputSignal &signal) const;
    // Tells the client what `committed` means for its job. A stop by a
    // lending waits for the name and goes on with what was not delivered,
    // under the job's own focus number: moved meanwhile, the job ends as
    // the addon would have ended it, after the client is told the focus
    // it missed. Throws Failure when the wait fails for any other reason
    // than another program holding the name, after telling the stop.
    void follow(const CommittedSignal &committed,
                const std::function<void(const InputSignal &)> &tell);

private:
    void resume(const std::function<void(const InputSignal &)> &tell);
    // The client's Committed with `status` and `delivered` of the whole
    // text.
    InputSignal committed(int32_t status, int64_t delivered) const;

    BusClient &client_;
    int32_t id_;
    int32_t number_;
    std::string text_;
    int32_t chunk_;
    int32_t pauseMs_;
    // The addon's job that carries the text now.
    int32_t addonJob_;
    // Code points delivered before the addon's job started.
    int64_t base_ = 0;
    // Of the whole text, once the addon has told it.
    int64_t total_ = 0;
    LendingWatch watch_;
    bool ended_ = false;
};

} // namespace vestrelctl

#endif // VESTRELCTL_SERVEDJOB_H
