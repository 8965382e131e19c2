/*
 * Tests the notification center, whose observers are keyed by an owner pointer and a name. Posts
 * are either queued (Soon, SoonModal) until deliverPending runs, or delivered at once (Now), and
 * they may come from worker threads. The fixture owns its own center and registers one observer
 * under the empty name, which the tests show receives every name. That observer records
 * "name=text" and whether it ran on the main thread. While posts wait, equal ones are coalesced,
 * and deliverPending returns how many it delivered.
 */
#include "TestSupport.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"

#include <gtest/gtest.h>
#include <wx/thread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The empty name matches every post, so seen lists all deliveries in order.
        center.addObserver(this, "", [this](const TwNotification& n) {
            seen.push_back(n.name + "=" + std::string(n.text.utf8_str()));
            onMain.push_back(wxThread::IsMain());
        });
    }
    void TearDown() override { center.removeObserver(this); }

    TwNotificationCenter center;
    std::vector<std::string> seen;
    std::vector<bool> onMain;
};

TEST_F(NotificationCenterTest, SoonWaitsForTheLoopAndCoalescesEqualObjects) {
    center.post(TW_SAVED_FILE_NOTIFICATION, "a.jpg", TwDelivery::Soon);
    center.post(TW_SAVED_FILE_NOTIFICATION, "a.jpg", TwDelivery::Soon);   // same object: dropped
    center.post(TW_SAVED_FILE_NOTIFICATION, "b.jpg", TwDelivery::Soon);   // distinct status line: kept
    center.post(TW_CANCEL_SAVE, "cancel", TwDelivery::SoonModal);
    EXPECT_TRUE(seen.empty());
    // The second "a.jpg" was dropped, leaving three deliveries.
    EXPECT_EQ(center.deliverPending(), 3u);
    EXPECT_EQ(seen, (std::vector<std::string>{"TW_SAVED_FILE_NOTIFICATION=a.jpg", "TW_SAVED_FILE_NOTIFICATION=b.jpg",
                                              "TW_CANCEL_SAVE=cancel"}));
    // Once delivered, the same object may be posted again.
    center.post(TW_SAVED_FILE_NOTIFICATION, "a.jpg", TwDelivery::Soon);
    // Coalescing compares only with posts that are still waiting.
    EXPECT_EQ(center.deliverPending(), 1u);
}

TEST_F(NotificationCenterTest, NowDropsWaitingOnesOfTheSameNameAndDeliversAtOnce) {
    center.post(TW_ADDING_IMAGE_TO_LIBRARY_NOTIFICATION, "one.jpg", TwDelivery::Soon);
    center.post(TW_SAVED_FILE_NOTIFICATION, "keep", TwDelivery::Soon);
    // Now delivers at once on this thread and discards the waiting "one.jpg" of the same name;
    // "keep" has a different name and stays queued.
    center.post(TW_ADDING_IMAGE_TO_LIBRARY_NOTIFICATION, "two.jpg", TwDelivery::Now);
    EXPECT_EQ(seen, std::vector<std::string>{"TW_ADDING_IMAGE_TO_LIBRARY_NOTIFICATION=two.jpg"});
    center.deliverPending();
    EXPECT_EQ(seen.back(), "TW_SAVED_FILE_NOTIFICATION=keep");
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(NotificationCenterTest, PostsFromWorkersArriveOnTheMainThreadInOrder) {
    std::thread worker([this] {
        center.post(TW_BEGAN_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION, "Adding images...", TwDelivery::Soon);
        center.post(TW_ADDING_IMAGE_TO_LIBRARY_NOTIFICATION, "x.jpg", TwDelivery::Now);
        center.post(TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION, "x.jpg", TwDelivery::Now);
        center.post(TW_FINISHED_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION, "", TwDelivery::Soon);
    });
    // After the join every post is still waiting, the Now ones included, because nothing is run on
    // the worker.
    worker.join();
    EXPECT_TRUE(seen.empty());  // nothing runs on the worker
    // The loop is driven until all four arrive, and they arrive in the order they were posted.
    ASSERT_TRUE(testing_support::runUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen[0], "TW_BEGAN_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION=Adding images...");
    EXPECT_EQ(seen[3], "TW_FINISHED_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION=");
    for (bool main : onMain) EXPECT_TRUE(main);
}

TEST_F(NotificationCenterTest, DefaultWakeGoesThroughTheApplicationsEventQueue) {
    // The default center wakes through wxTheApp->CallAfter; processing the
    // application's pending events delivers.
    auto& shared = TwNotificationCenter::defaultCenter();
    std::vector<std::string> got;
    shared.addObserver(&got, TW_IMAGE_CHANGED_NOTIFICATION, [&](const TwNotification& n) {
        got.push_back(n.name);
    });
    // A post from a worker wakes the shared center through the application's event queue, which
    // runUntil processes.
    std::thread([&] { shared.postObject(TW_IMAGE_CHANGED_NOTIFICATION, &got, TwDelivery::Soon); }).join();
    ASSERT_TRUE(testing_support::runUntil([&] { return got.size() == 1; }));
    shared.removeObserver(&got);
}

TEST_F(NotificationCenterTest, ObjectsAndPayloadsReachObservers) {
    int site = 0;
    const void* received = nullptr;
    std::string payloadText;
    center.addObserver(&site, TW_GALLERY_ARRAY_CHANGE_NOTIFICATION, [&](const TwNotification& n) {
        received = n.object;
        // payloadAs gives a pointer only when the payload holds that type, here std::string.
        if (auto p = n.payloadAs<std::string>()) payloadText = *p;
    });
    TwNotification n;
    n.name = TW_GALLERY_ARRAY_CHANGE_NOTIFICATION;
    n.object = &site;
    n.payload = std::make_shared<std::string>("request");
    center.post(n, TwDelivery::Soon);
    center.post(n, TwDelivery::Soon);  // same object and payload: coalesced
    // pendingCount reports the queue's length without delivering anything.
    EXPECT_EQ(center.pendingCount(), 1u);
    center.deliverPending();
    EXPECT_EQ(received, &site);
    EXPECT_EQ(payloadText, "request");
    center.removeObserver(&site);
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotCalled) {
    int a = 0, b = 0;
    int bCalls = 0;
    // a was registered first and its callback runs first, removing b before b's turn.
    center.addObserver(&a, "X", [&](const TwNotification&) { center.removeObserver(&b); });
    center.addObserver(&b, "X", [&](const TwNotification&) { ++bCalls; });
    center.post("X", wxString("1"), TwDelivery::Now);
    EXPECT_EQ(bCalls, 0);
    center.removeObserver(&a);
}

TEST_F(NotificationCenterTest, NowPostsFromAWorkerAreAllDelivered) {
    // Each "added" post carries its own photo; a later one must not drop it.
    center.post(TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION, "stale", TwDelivery::Soon);
    std::thread([this] {
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            center.post(TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION, name, TwDelivery::Now);
    }).join();
    center.deliverPending();
    // The three Now posts share one name but none drops another, and "stale" never arrives.
    EXPECT_EQ(seen, (std::vector<std::string>{"TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION=a.jpg",
                                              "TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION=b.jpg",
                                              "TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION=c.jpg"}));
}

TEST_F(NotificationCenterTest, RemovalFromAWorkerWaitsForARunningDelivery) {
    // The callback holds the main thread until the worker has asked for the
    // removal (or a generous while has passed); the removal must not return
    // before the callback has.
    const int owner = 0;
    std::atomic<bool> entered{false}, removeCalled{false}, removeReturned{false};
    // Starts true, so the check fails if the callback never ran.
    bool returnedDuringCall = true;
    int calls = 0;
    center.addObserver(&owner, "X", [&](const TwNotification&) {
        ++calls;
        entered = true;
        // Waits up to about two seconds for the worker to begin the removal, then 20 ms more, so a
        // removeObserver that did not wait would already have returned when removeReturned is
        // read.
        for (int i = 0; i < 2000 && !removeCalled; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        returnedDuringCall = removeReturned;
    });
    std::thread worker([&] {
        while (!entered) std::this_thread::yield();
        removeCalled = true;
        center.removeObserver(&owner);
        removeReturned = true;
        // Posted after the removal has returned, so when it is delivered below only the fixture's
        // observer gets it.
        center.post("X", wxString("after"), TwDelivery::SoonModal);
    });
    // Delivered at once on this thread, so the callback runs here while the worker tries to remove
    // it.
    center.post("X", wxString("first"), TwDelivery::Now);
    worker.join();
    center.deliverPending();
    EXPECT_FALSE(returnedDuringCall);
    EXPECT_EQ(calls, 1);  // nothing reaches it after the removal
}

TEST_F(NotificationCenterTest, ObserversComeAndGoOnWorkersWhileTheMainThreadDelivers) {
    // Each worker owns its observer's state on the heap and frees it right
    // after the removal, as an exporter does at the end of its run; run under
    // the sanitizers this catches a call into freed state.
    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back([this, t] {
            for (int i = 0; i < 200; ++i) {
                auto state = std::make_unique<int>(0);
                // The lambda holds a raw pointer into the heap state, which is freed right after
                // removeObserver when state leaves scope. The test therefore depends on no call to
                // it still running or still to come.
                center.addObserver(state.get(), TW_CANCEL_SAVE, [p = state.get()](const TwNotification&) { ++*p; });
                center.post(TW_CANCEL_SAVE, wxString::Format("%d-%d", t, i), TwDelivery::SoonModal);
                center.removeObserver(state.get());
            }
        });
    }
    std::thread joiner([&] {
        for (auto& worker : workers) worker.join();
        done = true;
    });
    while (!done) center.deliverPending();
    joiner.join();
    // Done is set only after the joins, so posts queued after the loop's last pass are delivered
    // here.
    center.deliverPending();
    // 3 workers × 200 posts = 600, and their distinct texts keep any of them from coalescing.
    EXPECT_EQ(seen.size(), 600u);  // the fixture's observer saw every post
}

TEST_F(NotificationCenterTest, ManyWorkersNothingLostOrDuplicated) {
    constexpr int kThreads = 4, kPosts = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kPosts; ++i)
                center.post(TW_UPLOADED_FILE, wxString::Format("%d-%d", t, i), TwDelivery::SoonModal);
        });
    }
    for (auto& th : threads) th.join();
    // The predicate itself delivers, so the loop ends only once a drain finds nothing left.
    testing_support::runUntil([&] { return center.pendingCount() == 0 && center.deliverPending() == 0; });
    center.deliverPending();
    std::sort(seen.begin(), seen.end());
    // After sorting, std::unique finds no adjacent equal strings, so no post arrived twice.
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    // 4 × 500 = 2000, one for each distinct text.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kPosts));
}

}  // namespace
