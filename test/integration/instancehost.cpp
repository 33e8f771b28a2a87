// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "instancehost.h"

#include <fcitx/addonmanager.h>

#include <getopt.h>
#include <stdexcept>
#include <vector>

namespace vestrel::testing {

// Runs an fcitx instance on a thread of its own and steers it through three promises. The
// constructor starts run() and blocks on started_ until the loop has turned once or startup has
// failed; on failure it joins the thread and rethrows. Work then reaches the loop through the
// dispatcher until loopEnded_ is set. The destructor ends the loop, sets release_ and joins, so an
// instance that started is destroyed on the thread that built it.
InstanceHost::InstanceHost(const std::string &busAddress,
                           const std::string &logRule,
                           const std::string &moreAddons)
    : loopEndedFuture_(loopEnded_.get_future().share()) {
    auto started = started_.get_future();
    thread_ =
        std::thread(&InstanceHost::run, this, busAddress, logRule, moreAddons);
    try {
        started.get();
    } catch (...) {
        thread_.join();
        throw;
    }
}

InstanceHost::~InstanceHost() {
    exitLoop();
    release_.set_value();
    thread_.join();
}

void InstanceHost::run(std::string busAddress, std::string logRule,
                       std::string moreAddons) {
    try {
        setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
        std::vector<std::string> args = {
            "vestrel-tests", "--disable=all",
            "--enable=testim,testfrontend,testui,dbus,vestrel" +
                (moreAddons.empty() ? "" : "," + moreAddons),
            "--verbose=" + logRule};
        std::vector<char *> argv;
        for (auto &arg : args) {
            argv.push_back(arg.data());
        }
        // getopt keeps its place across instances of one process.
        optind = 0;
        instance_ = std::make_unique<fcitx::Instance>(argv.size(), argv.data());
        instance_->addonManager().registerDefaultLoader(nullptr);
        dispatcher_.attach(&instance_->eventLoop());
        // Fires from inside the running loop, so the constructor does not return before the loop
        // can take work.
        ready_ =
            instance_->eventLoop().addDeferEvent([this](fcitx::EventSource *) {
                loopRan_ = true;
                started_.set_value();
                return true;
            });
    } catch (...) {
        started_.set_exception(std::current_exception());
        loopEnded_.set_value();
        return;
    }
    instance_->exec();
    dispatcher_.detach();
    // exec() can return before the defer event has fired. started_ is still unset then, and the
    // constructor would wait forever without this exception.
    if (!loopRan_) {
        started_.set_exception(std::make_exception_ptr(
            std::runtime_error("the instance did not start its loop")));
        instance_.reset();
        loopEnded_.set_value();
        return;
    }
    loopEnded_.set_value();
    // Keeps the instance alive past the loop's end, so that instance() stays valid until the
    // destructor sets release_.
    release_.get_future().get();
    instance_.reset();
}

void InstanceHost::schedule(std::function<void()> work) {
    if (loopEndedFuture_.wait_for(std::chrono::seconds(0)) ==
        std::future_status::ready) {
        throw std::logic_error("the instance's loop has ended");
    }
    dispatcher_.schedule(std::move(work));
}

void InstanceHost::exitLoop() {
    // A second call, such as the destructor's after a test's own, finds the future ready and
    // schedules nothing.
    if (loopEndedFuture_.wait_for(std::chrono::seconds(0)) !=
        std::future_status::ready) {
        dispatcher_.schedule([this] { instance_->exit(); });
    }
    loopEndedFuture_.wait();
}

} // namespace vestrel::testing
