#include "ImportBatch.h"

#include "TwMainLoop.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwSourcePhotosToSite.h"

#include <ostream>

namespace cli {

namespace {

std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

// One line per file: a bar redrawn in place on a terminal, plain lines otherwise.
class ImportProgress {
public:
    ImportProgress(Context& context, std::size_t total) : m_context(context), m_total(total) {}
    ~ImportProgress() {
        if (m_context.interactive && m_started) m_context.out << "\n";
    }
    void adding(const wxString& name) {
        ++m_done;
        m_started = true;
        if (!m_context.interactive) {
            m_context.out << "Adding " << utf8(name) << "\n";
            return;
        }
        constexpr std::size_t width = 30;
        const std::size_t filled = m_total ? width * m_done / m_total : width;
        m_context.out << "\r[" << std::string(filled, '#') << std::string(width - filled, ' ') << "] " << m_done
                      << "/" << m_total << " " << utf8(name).substr(0, 40) << "\x1b[K" << std::flush;
    }

private:
    Context& m_context;
    std::size_t m_total;
    std::size_t m_done = 0;
    bool m_started = false;
};

}  // namespace

ImportBatchResult runImportBatch(Context& context, TwImageLibrary& library, std::vector<TwThumbAndFullPaths> requests) {
    ImportBatchResult result;
    bool finished = false;
    ImportProgress progress(context, requests.size());
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    const int owner = 0;
    center.addObserver(&owner, TW_ADDING_IMAGE_TO_LIBRARY_NOTIFICATION,
                       [&progress](const TwNotification& n) { progress.adding(n.text); });
    center.addObserver(&owner, TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION, [&result](const TwNotification& n) {
        const auto* request = n.payloadAs<TwThumbAndFullPaths>();
        if (!request || !request->targetObject) return;
        TwPlaceImportedPhoto(*request);
        result.stored.emplace_back(request->fullPath, request->savedImageName);
    });
    center.addObserver(&owner, TW_FINISHED_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION,
                       [&finished](const TwNotification&) { finished = true; });
    result.started = library.addImages(std::move(requests));
    if (result.started) TwRunMainLoopUntil([&finished] { return finished; }, std::chrono::hours(24));
    center.removeObserver(&owner);
    library.waitForWorker();
    if (result.started) result.problems = library.lastBatchProblems();
    return result;
}

}  // namespace cli
