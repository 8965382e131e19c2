/*
 * Turns each reader into one queue operation that reads the source, records a report under the
 * loader's lock and posts the tree. The queue's finished handler posts the finished notification,
 * so it follows the last operation of a load. The destructor clears that handler before the queue
 * member, destroyed afterwards, joins its threads.
 */
#include "TwPhotoSourceLoader.h"

#include "TwNotificationCenter.h"
#include "TwNotifications.h"

TwPhotoSourceLoader::TwPhotoSourceLoader() {
    m_queue.setFinishedHandler([this] {
        TwNotificationCenter::defaultCenter().postObject(TW_FINISHED_LOADING_PHOTO_LIBRARYS_NOTIFICATION, this,
                                                         TwDelivery::Soon);
    });
}

TwPhotoSourceLoader::~TwPhotoSourceLoader() {
    // Without this, a worker ending while the queue is torn down would post with a loader that is
    // being destroyed.
    m_queue.setFinishedHandler(nullptr);
}

bool TwPhotoSourceLoader::load(std::vector<std::unique_ptr<TwPhotoSourceReader>> readers) {
    if (m_queue.isBusy()) return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_reports.clear();
    }
    if (readers.empty()) {
        // No operation will run, so the queue never calls the finished handler, and the
        // notification is posted here instead.
        TwNotificationCenter::defaultCenter().postObject(TW_FINISHED_LOADING_PHOTO_LIBRARYS_NOTIFICATION, this,
                                                         TwDelivery::Soon);
        return true;
    }
    std::vector<TwOperationQueue::Operation> operations;
    for (std::unique_ptr<TwPhotoSourceReader>& owned : readers) {
        // std::function needs a copyable callable, so the owning pointer becomes a shared one.
        std::shared_ptr<const TwPhotoSourceReader> reader(std::move(owned));
        operations.push_back([this, reader](const std::function<bool()>& cancelled) {
            TwPhotoSourceReport report{reader->kind(), false, {}, std::filesystem::file_time_type::clock::now()};
            TwPhotoSourceTree tree = reader->read(cancelled, report.read);
            if (cancelled()) return;
            report.delivered = tree != nullptr;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_reports.push_back(std::move(report));
            }
            if (!tree) return;
            TwNotification notification;
            notification.name = TwPhotoSourceInfoOf(reader->kind()).loadedNotification;
            notification.object = this;
            notification.payload = std::move(tree);
            TwNotificationCenter::defaultCenter().post(std::move(notification), TwDelivery::Soon);
        });
    }
    m_queue.addOperations(std::move(operations));
    return true;
}

std::vector<TwPhotoSourceReport> TwPhotoSourceLoader::reports() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_reports;
}
