#include "TwNotificationCenter.h"

#include <wx/app.h>
#include <wx/thread.h>

TwNotificationCenter& TwNotificationCenter::defaultCenter() {
    static TwNotificationCenter center;
    return center;
}

TwNotificationCenter::TwNotificationCenter() = default;
TwNotificationCenter::~TwNotificationCenter() = default;

TwObserverId TwNotificationCenter::addObserver(const void* owner, const std::string& name, Callback callback) {
    std::lock_guard<std::mutex> guard(m_observerLock);
    const TwObserverId id = m_nextId++;
    m_observers.push_back({id, owner, name, std::move(callback), std::make_shared<std::atomic<bool>>(true)});
    return id;
}

void TwNotificationCenter::removeObserver(TwObserverId id) {
    std::lock_guard<std::mutex> guard(m_observerLock);
    std::erase_if(m_observers, [id](Observer& o) {
        if (o.id != id) return false;
        o.alive->store(false);
        return true;
    });
}

void TwNotificationCenter::removeObserver(const void* owner) {
    std::lock_guard<std::mutex> guard(m_observerLock);
    std::erase_if(m_observers, [owner](Observer& o) {
        if (o.owner != owner) return false;
        o.alive->store(false);
        return true;
    });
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
        if (delivery == TwDelivery::Now) {
            std::erase_if(m_queue, [&](const TwNotification& w) { return w.name == notification.name; });
            if (!onMain) m_queue.push_back(std::move(notification));
        } else {
            for (const TwNotification& waiting : m_queue) {
                if (waiting.name == notification.name && waiting.sameObject(notification)) return;
            }
            m_queue.push_back(std::move(notification));
        }
    }
    if (delivery == TwDelivery::Now && onMain) {
        deliver(notification);
        return;
    }
    requestWake();
}

void TwNotificationCenter::requestWake() {
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        if (m_wakePending) return;
        m_wakePending = true;
        hook = m_wakeHook;
    }
    if (hook) {
        hook();
    } else if (wxTheApp) {
        wxTheApp->CallAfter([this] { deliverPending(); });
    }
}

std::size_t TwNotificationCenter::deliverPending() {
    std::deque<TwNotification> batch;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        m_wakePending = false;
        batch.swap(m_queue);
    }
    for (const TwNotification& n : batch) deliver(n);
    return batch.size();
}

std::size_t TwNotificationCenter::pendingCount() const {
    std::lock_guard<std::mutex> guard(m_queueLock);
    return m_queue.size();
}

void TwNotificationCenter::deliver(const TwNotification& notification) {
    std::vector<Observer> targets;
    {
        std::lock_guard<std::mutex> guard(m_observerLock);
        for (const Observer& o : m_observers) {
            if (o.name.empty() || o.name == notification.name) targets.push_back(o);
        }
    }
    // An observer removed by an earlier one in this round is not called.
    for (const Observer& o : targets) {
        if (o.alive->load()) o.callback(notification);
    }
}
