// bench_grid [COUNT] [FOLDER]: opens the photo grid on COUNT (5,000)
// library-sized thumbnails (made once in FOLDER) and prints the time to the
// first screen of thumbnails, the time to scroll to the end page by page
// (each page drawn before the next), the longest time the main thread was
// blocked (a 10 ms timer measuring its own lateness) and the cache's bytes
// against its bound. The peer draws the same first screen the plain way:
// wxImage load and rescale on the main thread.
// Run: xvfb-run -a -s "-screen 0 1280x1024x24" build/dev/bench/grid/bench_grid
#include "TwPhotoGrid.h"
#include "TwVipsRuntime.h"

#include <vips/vips8>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Thumbnails as the library stores them: at most 300 pixels, JPEG.
std::vector<fs::path> makeLibrary(const fs::path& folder, int count) {
    fs::create_directories(folder);
    std::vector<fs::path> files;
    TwEnsureVips();
    for (int i = 0; i < count; ++i) {
        fs::path file = folder / ("photo-" + std::to_string(i) + ".jpg");
        if (!fs::exists(file)) {
            const double f = 1.0 + (i % 37) * 0.21;
            const vips::VImage xy = vips::VImage::xyz(300, 200).cast(VIPS_FORMAT_FLOAT);
            const vips::VImage r = (xy[0] * (f * 0.02)).sin() * 60 + 130;
            const vips::VImage g = (xy[1] * (f * 0.03)).cos() * 60 + 115;
            const vips::VImage b = xy[0] * 0 + (i * 7 % 200) + 30;
            vips::VImage::bandjoin({r, g, b}).cast(VIPS_FORMAT_UCHAR).jpegsave(file.c_str());
        }
        files.push_back(std::move(file));
    }
    return files;
}

long rssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Measures how late a 10 ms timer fires: the main thread's longest block.
class BlockMeter : public wxTimer {
public:
    void Notify() override {
        const long now = m_watch.Time();
        if (m_last >= 0) m_worst = std::max(m_worst, now - m_last - 10);
        m_last = now;
    }
    void reset() {
        m_worst = 0;
        m_last = -1;
        m_watch.Start();
    }
    long worst() const { return m_worst; }

private:
    wxStopWatch m_watch;
    long m_last = -1;
    long m_worst = 0;
};

bool pumpUntil(const std::function<bool()>& done, long ms) {
    wxStopWatch watch;
    while (watch.Time() < ms) {
        if (done()) return true;
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "folioset-bench-grid";
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "bench_grid needs a display: run it under xvfb-run\n");
        return 1;
    }
    wxInitAllImageHandlers();
    std::printf("making %d library thumbnails in %s\n", count, folder.c_str());
    const std::vector<fs::path> files = makeLibrary(folder, count);
    std::vector<TwGridItem> items;
    for (const fs::path& file : files) items.push_back({file, file.filename().string()});

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1080, 800));
    auto* grid = new TwPhotoGrid(frame);
    frame->Show();
    pumpUntil([frame] { return frame->IsShownOnScreen(); }, 5000);
    pumpUntil([] { return false; }, 300);

    BlockMeter meter;
    meter.reset();
    meter.Start(10);
    const long rssBefore = rssKiB();
    wxStopWatch watch;
    grid->setItems(items);
    grid->Update();
    const bool first = pumpUntil([grid] { return grid->visibleThumbnailsReady(); }, 20000);
    const long firstMs = watch.Time();
    const long firstBlock = meter.worst();

    watch.Start();
    int pages = 0;
    while (grid->scrollPosition() < grid->maxScroll()) {
        grid->scrollTo(grid->scrollPosition() + grid->GetClientSize().y);
        pumpUntil([grid] { return grid->visibleThumbnailsReady(); }, 20000);
        ++pages;
    }
    const long scrollMs = watch.Time();
    meter.Stop();
    const long rssAfter = rssKiB();

    // The peer: the same first screen with wxImage on the main thread.
    grid->scrollTo(0);
    std::size_t onScreen = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (grid->itemRect(i).y >= grid->GetClientSize().y) break;
        ++onScreen;
    }
    const int side = grid->itemRect(0).width - grid->FromDIP(16);
    watch.Start();
    for (std::size_t i = 0; i < onScreen; ++i) {
        wxImage image(files[i].string(), wxBITMAP_TYPE_JPEG);
        const double scale = std::min(double(side) / image.GetWidth(), double(side) / image.GetHeight());
        const wxBitmap bitmap(image.Scale(std::max(1, int(image.GetWidth() * scale)),
                                          std::max(1, int(image.GetHeight() * scale)), wxIMAGE_QUALITY_HIGH));
        (void)bitmap;
    }
    const long peerMs = std::max(1L, watch.Time());

    std::printf("photos: %d, cells on the first screen: %zu, pages scrolled: %d\n", count, onScreen, pages);
    std::printf("first screen of thumbnails: %ld ms%s (goal < 1000 ms)\n", firstMs, first ? "" : " (not complete)");
    std::printf("scroll to the end: %ld ms\n", scrollMs);
    std::printf("longest main-thread block: %ld ms while opening, %ld ms overall (goal <= 50 ms)\n", firstBlock,
                meter.worst());
    std::printf("thumbnail cache: %zu entries, %zu KiB of %zu KiB bound; resident memory %ld -> %ld KiB\n",
                grid->cachedThumbnails(), grid->cachedBytes() / 1024, TwPhotoGrid::kCacheBytes / 1024, rssBefore,
                rssAfter);
    std::printf("ratio first-screen-vs-main-thread-wxImage: %.2f\n", double(std::max(1L, firstMs)) / double(peerMs));
    frame->Destroy();
    wxTheApp->Yield(true);
    wxEntryCleanup();
    return 0;
}
