// The cancel switch of a generation run. cancel() may come from any thread;
// it also stops the photo export under way before its next photo.
#pragma once

#include <mutex>

class TwImageExporter;

class TwSiteCancellation {
public:
    void reset();
    void cancel();
    bool isCancelled() const;

    // For the length of an export: a cancel reaches exporter, also one that
    // came before it began.
    void attach(TwImageExporter& exporter);
    void detach();

private:
    mutable std::mutex m_lock;
    bool m_cancelled = false;
    TwImageExporter* m_exporter = nullptr;
};
