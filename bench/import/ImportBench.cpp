// bench_import [WORK_FOLDER]
//
// Imports 50 generated 12-megapixel JPEGs into a fresh image library (full
// size copies, 300-pixel thumbnails, library.xml) and, in the same run, does
// the same copies and thumbnails with cp and vipsthumbnail. Each side runs
// as child processes, alternating over three rounds; the best round of each
// counts. Prints the ratio (ours / peer) and the peak memory of both, then
// the peak memory of importing 24-megapixel photos.
//
// The photos carry a camera's and a photo manager's metadata (written with
// exiv2's command), which the import reads; reading it alone is timed too,
// and "ratio import/import without metadata" is the import's time over that
// time less the reading (a child's start counts as reading, so the ratio
// errs high).
//
// Child modes: "bench_import --import LIBRARY_FOLDER PHOTO..." is one import
// batch; "bench_import --metadata PHOTO..." reads the photos' metadata only;
// "bench_import --make FOLDER PREFIX COUNT WIDTH HEIGHT" makes photos.
// The parent itself stays small: a spawned child's peak memory counts the
// parent's pages until the child runs its program.
#include "BenchInput.h"
#include "ChildProcess.h"
#include "ImportChild.h"
#include "TwPhotoMetadata.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 50;
constexpr int kRounds = 3;

std::string selfPath() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).string();
}

// The program's path from PATH (the timing helper does not search it).
std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return program;
}

struct Best {
    double seconds = std::numeric_limits<double>::max();
    long peakKiB = 0;
    bool ok = true;
    void add(double s, long kib, bool good) {
        seconds = std::min(seconds, s);
        peakKiB = std::max(peakKiB, kib);
        ok = ok && good;
    }
};

void freshFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

ChildRun importRun(const fs::path& library, const std::vector<fs::path>& photos) {
    freshFolder(library);
    std::vector<std::string> argv{selfPath(), "--import", library.string()};
    for (const fs::path& photo : photos) argv.push_back(photo.string());
    return runChild(argv);
}

// cp into one folder, vipsthumbnail into another: the same two files per photo.
ChildRun peerRun(const fs::path& out, const std::vector<fs::path>& photos) {
    freshFolder(out / "fullSize");
    freshFolder(out / "thumbnails");
    std::vector<std::string> cp{onPath("cp")};
    std::vector<std::string> thumbs{onPath("vipsthumbnail"), "--size", "300x300", "-o",
                                    (out / "thumbnails" / "%s.jpg[Q=90]").string()};
    for (const fs::path& photo : photos) {
        cp.push_back(photo.string());
        thumbs.push_back(photo.string());
    }
    cp.push_back((out / "fullSize").string());
    const ChildRun copied = runChild(cp);
    const ChildRun made = runChild(thumbs);
    return {copied.ok && made.ok, copied.seconds + made.seconds, std::max(copied.peakKiB, made.peakKiB)};
}

std::vector<fs::path> makePhotos(const fs::path& folder, const char* prefix, int count, int width, int height) {
    runChild({selfPath(), "--make", folder.string(), prefix, std::to_string(count), std::to_string(width),
              std::to_string(height)});
    std::vector<fs::path> photos;
    for (int i = 0; i < count; ++i) photos.push_back(folder / (prefix + std::to_string(i) + ".jpg"));
    return photos;
}

// What a camera and a photo manager leave in a photo.
bool tagPhotos(const std::vector<fs::path>& photos) {
    std::vector<std::string> argv{onPath("exiv2"),
                                  "-M", "set Exif.Image.Make FUJIFILM",
                                  "-M", "set Exif.Image.Model X-T3",
                                  "-M", "set Exif.Photo.DateTimeOriginal 2024:03:14 09:30:05",
                                  "-M", "set Exif.Photo.OffsetTimeOriginal +02:00",
                                  "-M", "set Exif.Photo.ExposureTime 1/250",
                                  "-M", "set Exif.Photo.FNumber 2/1",
                                  "-M", "set Exif.Photo.ISOSpeedRatings 400",
                                  "-M", "set Exif.Photo.FocalLength 23/1",
                                  "-M", "set Exif.Image.Artist Ana Lopes",
                                  "-M", "set Iptc.Application2.ObjectName Harbour at dawn",
                                  "-M", "set Xmp.dc.title lang=x-default Harbour at dawn",
                                  "-M", "set Xmp.dc.description lang=x-default Boats at low tide"};
    for (const fs::path& photo : photos) argv.push_back(photo.string());
    return runChild(argv).ok;
}

int readMetadataChild(const std::vector<fs::path>& photos) {
    std::size_t titled = 0;
    for (const fs::path& photo : photos) titled += TwReadPhotoMetadata(photo).title.empty() ? 0 : 1;
    return titled == photos.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--import") {
        std::vector<fs::path> photos(argv + 3, argv + argc);
        return runImportChild(argc, argv, argv[2], photos);
    }
    if (argc >= 3 && std::string(argv[1]) == "--metadata") return readMetadataChild({argv + 2, argv + argc});
    if (argc == 7 && std::string(argv[1]) == "--make") {
        makeInputPhotos(argv[2], argv[3], std::stoi(argv[4]), std::stoi(argv[5]), std::stoi(argv[6]));
        return 0;
    }
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "folioset-bench-import";
    std::printf("making %d photos of 12 megapixels in %s ...\n", kPhotos, work.c_str());
    std::fflush(stdout);
    const auto photos = makePhotos(work / "photos", "photo-b-", kPhotos, 4000, 3000);
    if (!tagPhotos(photos)) std::printf("warning: the photos could not be given metadata (is exiv2 installed?)\n");

    Best ours;
    Best peer;
    Best metadata;
    std::vector<std::string> readOnly{selfPath(), "--metadata"};
    for (const fs::path& photo : photos) readOnly.push_back(photo.string());
    for (int round = 0; round < kRounds; ++round) {
        const ChildRun a = importRun(work / "library", photos);
        ours.add(a.seconds, a.peakKiB, a.ok);
        const ChildRun b = peerRun(work / "peer", photos);
        peer.add(b.seconds, b.peakKiB, b.ok);
        const ChildRun m = runChild(readOnly);
        metadata.add(m.seconds, m.peakKiB, m.ok);
        std::printf("round %d: import %.2f s, cp + vipsthumbnail %.2f s, metadata alone %.3f s\n", round + 1,
                    a.seconds, b.seconds, m.seconds);
        std::fflush(stdout);
    }
    if (!ours.ok || !peer.ok) std::printf("warning: a run failed (import ok=%d, peer ok=%d)\n", ours.ok, peer.ok);
    std::printf("import: %.2f s, peak %.1f MB\n", ours.seconds, ours.peakKiB / 1024.0);
    std::printf("cp + vipsthumbnail: %.2f s, peak %.1f MB\n", peer.seconds, peer.peakKiB / 1024.0);
    std::printf("ratio import/vipsthumbnail: %.3f\n", ours.seconds / peer.seconds);
    if (!metadata.ok) std::printf("warning: the metadata of a photo was not read\n");
    std::printf("ratio import/import without metadata: %.3f\n", ours.seconds / (ours.seconds - metadata.seconds));

    const auto large = makePhotos(work / "photos24", "large-b-", 5, 6000, 4000);
    const ChildRun big = importRun(work / "library24", large);
    std::printf("import of 24-megapixel photos: %.2f s, peak %.1f MB%s\n", big.seconds, big.peakKiB / 1024.0,
                big.ok ? "" : " (a photo failed)");
    return ours.ok && peer.ok && big.ok ? 0 : 1;
}
