// A named publish-and-subscribe bus whose observers always run on the main
// thread. Posts may come from any thread; delivery happens when the main
// loop calls deliverPending() (scheduled through wxTheApp->CallAfter, which
// GTK's modal loops also dispatch).
#pragma once

#include <wx/string.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum class TwDelivery {
    Soon,       // queued; dropped when an equal one (name and object) is waiting
    SoonModal,  // as Soon; also delivered while a modal dialog runs
    Now,        // waiting Soon ones of the same name are dropped, this one goes first;
                // earlier Now posts are never dropped (each carries its own data)
};

struct TwNotification {
    std::string name;
    wxString text;                          // text objects: status lines, file names
    const void* object = nullptr;           // identity objects: a site, a store, an image
    std::shared_ptr<const void> payload;    // owned data handed to observers

    bool sameObject(const TwNotification& other) const {
        return text == other.text && object == other.object && payload.get() == other.payload.get();
    }
    template <class T>
    const T* payloadAs() const { return static_cast<const T*>(payload.get()); }
};

using TwObserverId = std::uint64_t;

class TwNotificationCenter {
public:
    using Callback = std::function<void(const TwNotification&)>;

    static TwNotificationCenter& defaultCenter();

    TwNotificationCenter();
    ~TwNotificationCenter();
    TwNotificationCenter(const TwNotificationCenter&) = delete;
    TwNotificationCenter& operator=(const TwNotificationCenter&) = delete;

    // An empty name observes every notification. Observers must be removed
    // before their owner is destroyed. Once removeObserver returns, the
    // observer is never called again: from a worker thread it waits for a
    // delivery to that observer that is running on the main thread.
    TwObserverId addObserver(const void* owner, const std::string& name, Callback callback);
    void removeObserver(TwObserverId id);
    void removeObserver(const void* owner);

    // Any thread.
    void post(TwNotification notification, TwDelivery delivery);
    void post(const std::string& name, const wxString& text, TwDelivery delivery);
    void postObject(const std::string& name, const void* object, TwDelivery delivery);

    // Main thread: delivers everything that is waiting now; returns the count.
    std::size_t deliverPending();
    std::size_t pendingCount() const;

    // How to ask the main loop to call deliverPending() soon. The default uses
    // wxTheApp->CallAfter when an application object exists.
    void setWakeHook(std::function<void()> hook);

private:
    struct Observer {
        TwObserverId id;
        const void* owner;
        std::string name;
        Callback callback;
        bool alive = true;   // guarded by m_observerLock
        int calls = 0;       // deliveries running now; guarded by m_observerLock
    };
    struct Waiting {
        TwNotification notification;
        TwDelivery delivery;
    };

    void deliver(const TwNotification& notification);
    void requestWake();
    template <class Match>
    void removeMatching(Match match);

    mutable std::mutex m_queueLock;
    std::deque<Waiting> m_queue;
    bool m_wakePending = false;
    std::function<void()> m_wakeHook;
    // Wakes waiting in the application's event queue hold it weakly, so one
    // that comes after the center is gone does nothing.
    const std::shared_ptr<TwNotificationCenter*> m_self = std::make_shared<TwNotificationCenter*>(this);

    mutable std::mutex m_observerLock;
    std::condition_variable m_callEnded;
    std::vector<std::shared_ptr<Observer>> m_observers;
    TwObserverId m_nextId = 1;
};
