// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// A real fcitx::Instance with the test addons, the "dbus" addon and vestrel,
// running its own event loop on a thread of its own, so that a test can make
// blocking bus calls into it and still reach its loop.
#ifndef VESTREL_TEST_INSTANCEHOST_H
#define VESTREL_TEST_INSTANCEHOST_H

#include <fcitx-utils/event.h>
#include <fcitx-utils/eventdispatcher.h>
#include <fcitx/instance.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>

namespace vestrel::testing {

class InstanceHost {
public:
    // `busAddress` becomes the session bus of the "dbus" addon;
    // `moreAddons` ("a,b") are enabled besides the usual ones.
    explicit InstanceHost(const std::string &busAddress,
                          const std::string &logRule = "vestrel=5",
                          const std::string &moreAddons = "");
    ~InstanceHost();

    // Runs `work` on the instance's loop and waits for its result.
    template <typename Work>
    auto onLoop(Work work) -> std::invoke_result_t<Work> {
        using Result = std::invoke_result_t<Work>;
        std::packaged_task<Result()> task(std::move(work));
        auto result = task.get_future();
        schedule([&task] { task(); });
        return result.get();
    }

    // Ends the loop the way the daemon's own exit does; the instance itself
    // stays until destruction, so what the loop's end sent can be inspected.
    void exitLoop();
    fcitx::Instance &instance() { return *instance_; }

private:
    void schedule(std::function<void()> work);
    void run(std::string busAddress, std::string logRule,
             std::string moreAddons);

    std::unique_ptr<fcitx::Instance> instance_;
    fcitx::EventDispatcher dispatcher_;
    std::unique_ptr<fcitx::EventSource> ready_;
    bool loopRan_ = false;
    std::promise<void> started_;
    std::promise<void> loopEnded_;
    std::promise<void> release_;
    std::shared_future<void> loopEndedFuture_;
    std::thread thread_;
};

} // namespace vestrel::testing

#endif // VESTREL_TEST_INSTANCEHOST_H
