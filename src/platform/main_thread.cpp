#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/log.h"
#include "platform/main_thread.h"

namespace fl {
namespace {

struct Due {
    double due;
    bool fulfilled = false;
    std::function<void()> fn;
};

struct Queue {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::function<void()>> plain;
    std::map<uint64_t, Due> expected;  // ticket order is announcement order
    uint64_t nextTicket = 1;
    // Asked from the service thread (is this callback already on the main thread?) while a new
    // world may be binding it.
    std::atomic<std::thread::id> mainThread;
};

// Never destroyed: the service thread is joined by the scheduler's own static destructor, which
// may run after this one, and a job finishing then still hands its result over here.
Queue& Q() {
    static Queue* q = new Queue;
    return *q;
}

}  // namespace

void MainThread::Post(std::function<void()> fn) {
    Queue& q = Q();
    {
        std::lock_guard lock(q.mutex);
        q.plain.push_back(std::move(fn));
    }
    q.cv.notify_all();
}

uint64_t MainThread::Expect(double dueClock) {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    uint64_t t = q.nextTicket++;
    q.expected[t] = Due{dueClock, false, {}};
    return t;
}

void MainThread::Fulfil(uint64_t ticket, std::function<void()> fn) {
    Queue& q = Q();
    {
        std::lock_guard lock(q.mutex);
        auto it = q.expected.find(ticket);
        if (it == q.expected.end()) return;  // reset meanwhile
        it->second.fulfilled = true;
        it->second.fn = std::move(fn);
    }
    q.cv.notify_all();
}

void MainThread::Drain(double clock) {
    Queue& q = Q();
    std::vector<std::function<void()>> run;
    {
        std::unique_lock lock(q.mutex);
        auto allDueArrived = [&] {
            for (auto& [t, d] : q.expected)
                if (d.due <= clock && !d.fulfilled) return false;
            return true;
        };
        if (!q.cv.wait_for(lock, std::chrono::seconds(30), allDueArrived))
            Log::Error("main thread: a callback that fell due never arrived; going on without it");
        std::vector<std::pair<std::pair<double, uint64_t>, std::function<void()>>> ready;
        for (auto it = q.expected.begin(); it != q.expected.end();) {
            if (it->second.due <= clock && it->second.fulfilled) {
                ready.push_back({{it->second.due, it->first}, std::move(it->second.fn)});
                it = q.expected.erase(it);
            } else {
                ++it;
            }
        }
        std::sort(ready.begin(), ready.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& r : ready) run.push_back(std::move(r.second));
        while (!q.plain.empty()) {
            run.push_back(std::move(q.plain.front()));
            q.plain.pop_front();
        }
    }
    for (auto& fn : run)
        if (fn) fn();
}

bool MainThread::IsMainThread() { return std::this_thread::get_id() == Q().mainThread.load(); }
void MainThread::BindToThisThread() { Q().mainThread.store(std::this_thread::get_id()); }

void MainThread::Reset() {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    q.plain.clear();
    q.expected.clear();
}

}  // namespace fl
