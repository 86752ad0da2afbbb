#include "platform/sim/sim_scheduler.h"

#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "platform/main_thread.h"
#include "platform/world.h"

namespace fl::sim {

namespace {
thread_local bool t_onService = false;
thread_local double t_jobDue = 0.0;
}  // namespace

struct Scheduler::Impl {
    struct Job {
        uint64_t ticket;  // 0: not announced to the main thread yet (see Schedule)
        std::function<void()> onWorker;
        std::function<void()> onMain;
        bool fromWorker;
    };
    std::mutex mutex;
    std::condition_variable cv;
    std::condition_variable idle;
    std::map<std::pair<double, uint64_t>, Job> jobs;  // (due, seq)
    uint64_t nextSeq = 1;
    uint64_t publishedSeq = 0;  // jobs scheduled up to here count for the published clock
    double published = -std::numeric_limits<double>::infinity();
    bool running = false;
    bool stop = false;
    std::thread worker;

    // A job is ready when its time has come by the published clock. Jobs the main thread
    // scheduled after that publication wait for the next frame, so a batch is fixed the moment
    // the clock is published and the order of posts never depends on thread timing.
    std::map<std::pair<double, uint64_t>, Job>::iterator NextReady() {
        for (auto it = jobs.begin(); it != jobs.end() && it->first.first <= published; ++it)
            if (it->first.second <= publishedSeq || it->second.fromWorker) return it;
        return jobs.end();
    }

    void Loop() {
        t_onService = true;
        std::unique_lock lock(mutex);
        while (true) {
            auto it = jobs.end();
            cv.wait(lock, [&] { return stop || (it = NextReady()) != jobs.end(); });
            if (stop) return;
            double due = it->first.first;
            Job job = std::move(it->second);
            jobs.erase(it);
            running = true;
            lock.unlock();
            t_jobDue = due;
            if (job.onWorker) job.onWorker();
            MainThread::Fulfil(job.ticket, std::move(job.onMain));
            lock.lock();
            running = false;
            idle.notify_all();
        }
    }
};

Scheduler& Scheduler::Instance() {
    static Scheduler s;
    return s;
}

Scheduler::Impl* Scheduler::impl() {
    if (!impl_) impl_ = new Impl();
    return impl_;
}
const Scheduler::Impl* Scheduler::impl() const { return const_cast<Scheduler*>(this)->impl(); }

Scheduler::~Scheduler() {
    if (!impl_) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stop = true;
    }
    impl_->cv.notify_all();
    if (impl_->worker.joinable()) impl_->worker.join();
    delete impl_;
}

bool Scheduler::OnServiceThread() const { return t_onService; }

double Scheduler::Now() const {
    if (t_onService) return t_jobDue;
    if (World::HasCurrent()) return World::Current().clock();
    const Impl* i = impl();
    return i->published > 0 ? i->published : 0.0;
}

void Scheduler::Schedule(double delaySeconds, std::function<void()> onWorker, std::function<void()> onMain) {
    Impl* i = impl();
    double due = Now() + (delaySeconds > 0 ? delaySeconds : 0.0);
    {
        std::lock_guard lock(i->mutex);
        if (!i->worker.joinable()) i->worker = std::thread([i] { i->Loop(); });
        // Work the main thread asks for once the clock is out (a button pressed in the input
        // phase) is already due by this frame's clock, yet it belongs to the next batch: announced
        // now, this frame's hand-over would wait for a job the worker will not start. It is
        // announced with the next publication instead, which is also when it becomes ready.
        uint64_t ticket = !t_onService && due <= i->published ? 0 : MainThread::Expect(due);
        uint64_t seq = i->nextSeq++;
        i->jobs.emplace(std::make_pair(due, seq), Impl::Job{ticket, std::move(onWorker), std::move(onMain), t_onService});
        // The worker is woken only for a job it may start now. One it schedules itself it finds
        // when its current job is done; one from the main thread waits for the next publication.
        if (t_onService || due > i->published || seq > i->publishedSeq) return;
    }
    i->cv.notify_all();
}

void Scheduler::PublishClock(double clock) {
    Impl* i = impl();
    {
        std::lock_guard lock(i->mutex);
        for (auto& [key, job] : i->jobs)
            if (job.ticket == 0) job.ticket = MainThread::Expect(key.first);
        i->published = clock;
        i->publishedSeq = i->nextSeq - 1;
        // Most frames have nothing due; waking the worker for nothing cost a third of a
        // simulated second's time (two thread switches per frame).
        if (i->NextReady() == i->jobs.end()) return;
    }
    i->cv.notify_all();
}

void Scheduler::CancelAll() {
    Impl* i = impl();
    std::unique_lock lock(i->mutex);
    i->idle.wait(lock, [&] { return !i->running; });
    for (auto& [key, job] : i->jobs)
        if (job.ticket != 0) MainThread::Fulfil(job.ticket, {});
    i->jobs.clear();
    i->published = -std::numeric_limits<double>::infinity();
    i->publishedSeq = 0;
}

void AttachToWorld(World& world) {
    World* w = &world;
    world.SetServicesClock([w] { Scheduler::Instance().PublishClock(w->clock()); });
}

void PumpPaused(World& world) {
    Scheduler::Instance().PublishClock(world.clock());
    MainThread::Drain(world.clock());
}

}  // namespace fl::sim
