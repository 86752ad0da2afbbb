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
    uint64_t handedOver = 0;  // callbacks run by Drain, ever
    std::function<size_t()> limit;  // a replay's hold on how many go per hand-over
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
        // Due time, then announcement order; the posted ones after them in posting order.
        std::vector<std::pair<double, uint64_t>> ready;
        for (auto& [t, d] : q.expected)
            if (d.due <= clock && d.fulfilled) ready.emplace_back(d.due, t);
        std::sort(ready.begin(), ready.end());
        size_t take = ready.size() + q.plain.size();
        if (q.limit) take = std::min(take, q.limit());
        for (size_t k = 0; k < ready.size() && run.size() < take; ++k) {
            auto it = q.expected.find(ready[k].second);
            run.push_back(std::move(it->second.fn));
            q.expected.erase(it);
        }
        while (!q.plain.empty() && run.size() < take) {
            run.push_back(std::move(q.plain.front()));
            q.plain.pop_front();
        }
        q.handedOver += run.size();
    }
    for (auto& fn : run)
        if (fn) fn();
}

uint64_t MainThread::HandedOver() {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    return q.handedOver;
}

void MainThread::SetHandOverLimit(std::function<size_t()> limit) {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    q.limit = std::move(limit);
}

bool MainThread::IsMainThread() { return std::this_thread::get_id() == Q().mainThread.load(); }
void MainThread::BindToThisThread() { Q().mainThread.store(std::this_thread::get_id()); }

void MainThread::Reset() {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    q.plain.clear();
    q.expected.clear();
    q.limit = nullptr;
}

}  // namespace fl
