/*
 * A mutex-guarded cancel flag that also passes a cancel on to the attached exporter; attach
 * applies a cancel already set, so a cancel between reset and attach still stops the export.
 */
#include "TwSiteCancellation.h"

#include "TwImageExporter.h"

void TwSiteCancellation::reset() {
    const std::lock_guard guard(m_lock);
    m_cancelled = false;
}

void TwSiteCancellation::cancel() {
    const std::lock_guard guard(m_lock);
    m_cancelled = true;
    if (m_exporter) m_exporter->cancel();
}

bool TwSiteCancellation::isCancelled() const {
    const std::lock_guard guard(m_lock);
    return m_cancelled;
}

void TwSiteCancellation::attach(TwImageExporter& exporter) {
    const std::lock_guard guard(m_lock);
    m_exporter = &exporter;
    if (m_cancelled) exporter.cancel();
}

void TwSiteCancellation::detach() {
    const std::lock_guard guard(m_lock);
    m_exporter = nullptr;
}
