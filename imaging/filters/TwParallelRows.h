// Splits the rows of an image into a few contiguous bands and runs work on
// each band in its own thread (the calling thread takes the first band).
// Our own pixel kernels use it; every row must be independent of the rows
// written by other bands. Small images run on the calling thread alone.
#pragma once

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

// At most this many threads per kernel: renders are small and the process
// may run several renders at once.
inline constexpr int kTwKernelThreads = 2;

template <typename Work>  // void(int firstRow, int endRow)
void TwParallelRows(int rows, int pixelsPerRow, const Work& work) {
    constexpr long kMinPixelsPerBand = 64 * 1024;
    const long pixels = static_cast<long>(rows) * std::max(pixelsPerRow, 1);
    const int available = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int bands = static_cast<int>(
        std::clamp<long>(pixels / kMinPixelsPerBand, 1, std::min({kTwKernelThreads, available, std::max(rows, 1)})));
    if (bands <= 1) {
        work(0, rows);
        return;
    }
    std::vector<std::jthread> helpers;
    helpers.reserve(static_cast<std::size_t>(bands - 1));
    for (int band = 1; band < bands; ++band) {
        const int first = static_cast<int>(static_cast<long>(rows) * band / bands);
        const int end = static_cast<int>(static_cast<long>(rows) * (band + 1) / bands);
        try {
            helpers.emplace_back([&work, first, end] { work(first, end); });
        } catch (const std::system_error&) {
            work(first, end);  // no thread to spare: do the band here
        }
    }
    work(0, static_cast<int>(static_cast<long>(rows) / bands));
}
