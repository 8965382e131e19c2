/*
 * Implements the notification bus with two separate locks, which are never held together:
 * m_observerLock guards the observer list and m_queueLock guards the pending posts. A post is
 * either delivered at once (Now on the main thread) or queued, and then a single wake is
 * requested. That wake calls deliverPending, which empties the queue and hands each notification
 * to deliver. deliver runs the matching callbacks with no lock held and counts the calls in
 * progress, so removeMatching on a worker thread can wait until they end.
 */
#include "TwNotificationCenter.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <algorithm>

TwNotificationCenter& TwNotificationCenter::defaultCenter() {
    // A function-local static: it is built on first use, its initialisation is thread-safe, and it
    // lives until the program exits.
    static TwNotificationCenter center;
    return center;
}

TwNotificationCenter::TwNotificationCenter() = default;
TwNotificationCenter::~TwNotificationCenter() = default;

TwObserverId TwNotificationCenter::addObserver(const void* owner, const std::string& name, Callback callback) {
    std::lock_guard<std::mutex> guard(m_observerLock);
    // Ids count up from 1 and are never reused, so a stale id removes nothing. The same owner and
    // name may be added more than once, and each registration gets its own id.
    const TwObserverId id = m_nextId++;
    m_observers.push_back(std::make_shared<Observer>(Observer{id, owner, name, std::move(callback)}));
    return id;
}

// Deliveries run on the main thread only, so a removal there can only come
// from inside a callback and must not wait for it. A worker waits until no
// delivery to the removed observers is running: its owner may be destroyed
// right after.
template <class Match>
void TwNotificationCenter::removeMatching(Match match) {
    std::unique_lock<std::mutex> guard(m_observerLock);
    // Keeps the removed observers alive after they are erased from m_observers, so the worker can
    // keep reading their call counts while it waits.
    std::vector<std::shared_ptr<Observer>> removed;
    std::erase_if(m_observers, [&](const std::shared_ptr<Observer>& o) {
        if (!match(*o)) return false;
        o->alive = false;
        removed.push_back(o);
        return true;
    });
    if (wxThread::IsMain()) return;
    // wait releases m_observerLock while blocked, so the main thread's CallEnd can take the lock,
    // decrement calls and notify.
    m_callEnded.wait(guard, [&] {
        return std::all_of(removed.begin(), removed.end(), [](const auto& o) { return o->calls == 0; });
    });
}

void TwNotificationCenter::removeObserver(TwObserverId id) {
    removeMatching([id](const Observer& o) { return o.id == id; });
}

void TwNotificationCenter::removeObserver(const void* owner) {
    removeMatching([owner](const Observer& o) { return o.owner == owner; });
}

void TwNotificationCenter::setWakeHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> guard(m_queueLock);
    m_wakeHook = std::move(hook);
}

void TwNotificationCenter::post(const std::string& name, const wxString& text, TwDelivery delivery) {
    TwNotification n;
    n.name = name;
    n.text = text;
    post(std::move(n), delivery);
}

void TwNotificationCenter::postObject(const std::string& name, const void* object, TwDelivery delivery) {
    TwNotification n;
    n.name = name;
    n.object = object;
    post(std::move(n), delivery);
}

void TwNotificationCenter::post(TwNotification notification, TwDelivery delivery) {
    const bool onMain = wxThread::IsMain();
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        // Now drops waiting Soon and SoonModal posts of the same name, whatever their text or
        // object. A Now post from a worker is then appended to the end of the queue, behind any
        // earlier Now posts.
        if (delivery == TwDelivery::Now) {
            std::erase_if(m_queue, [&](const Waiting& w) {
                return w.delivery != TwDelivery::Now && w.notification.name == notification.name;
            });
            if (!onMain) m_queue.push_back({std::move(notification), delivery});
        } else {
            // The duplicate check covers every waiting entry, Now ones included. If a worker
            // queued Now("saved", "a.txt"), a later Soon("saved", "a.txt") is dropped.
            for (const Waiting& waiting : m_queue) {
                if (waiting.notification.name == notification.name && waiting.notification.sameObject(notification))
                    return;
            }
            m_queue.push_back({std::move(notification), delivery});
        }
    }
    // On the main thread a Now post was not moved into the queue above, so notification is still
    // intact here and is delivered without passing through the queue.
    if (delivery == TwDelivery::Now && onMain) {
        deliver(notification);
        return;
    }
    requestWake();
}

void TwNotificationCenter::requestWake() {
    // The hook is copied under the lock and called after the lock is released. A hook that calls
    // deliverPending directly would otherwise deadlock on m_queueLock, which is not recursive.
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        // Coalesces wakes: only one is outstanding until deliverPending clears the flag, so a
        // burst of posts causes a single dispatch.
        if (m_wakePending) return;
        m_wakePending = true;
        hook = m_wakeHook;
    }
    if (hook) {
        hook();
    } else if (wxTheApp) {
        wxTheApp->CallAfter([self = std::weak_ptr<TwNotificationCenter*>(m_self)] {
            if (const auto center = self.lock()) (*center)->deliverPending();
        });
    }
}

std::size_t TwNotificationCenter::deliverPending() {
    std::deque<Waiting> batch;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        // The flag is cleared before the queue is taken, so any post made after the swap,
        // including one from a callback below, requests a new wake.
        m_wakePending = false;
        batch.swap(m_queue);
    }
    // Delivered with no lock held, so callbacks may post, add or remove observers. Their posts
    // wait for the next wake.
    for (const Waiting& waiting : batch) deliver(waiting.notification);
    return batch.size();
}

std::size_t TwNotificationCenter::pendingCount() const {
    std::lock_guard<std::mutex> guard(m_queueLock);
    return m_queue.size();
}

void TwNotificationCenter::deliver(const TwNotification& notification) {
    // A snapshot of the matching observers: one added while this notification is being delivered
    // is not called for it.
    std::vector<std::shared_ptr<Observer>> targets;
    {
        std::lock_guard<std::mutex> guard(m_observerLock);
        for (const auto& o : m_observers) {
            if (o->name.empty() || o->name == notification.name) targets.push_back(o);
        }
    }
    // An observer removed by an earlier one in this round is not called.
    for (const auto& o : targets) {
        {
            std::lock_guard<std::mutex> guard(m_observerLock);
            if (!o->alive) continue;
            // The alive check and the increment happen under the same lock, so either a remover
            // sees this call counted or this call sees the observer as removed.
            ++o->calls;
        }
        // Ends the call even when the callback throws, so no remover waits forever.
        struct CallEnd {
            TwNotificationCenter& center;
            Observer& observer;
            ~CallEnd() {
                {
                    std::lock_guard<std::mutex> guard(center.m_observerLock);
                    --observer.calls;
                }
                // Every waiting remover is woken after each call ends; each one checks its own
                // observers again.
                center.m_callEnded.notify_all();
            }
        } end{*this, *o};
        o->callback(notification);
    }
}
