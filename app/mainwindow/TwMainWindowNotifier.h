// Passes what the main window's controller changed on to the view, once the
// window has attached one; the controller's parts share it.
#pragma once

#include "TwMainWindowView.h"

class TwMainWindowNotifier {
public:
    void setView(TwMainWindowView* view) { m_view = view; }

    void sites() const { if (m_view) m_view->sitesChanged(); }
    void photos() const { if (m_view) m_view->photosChanged(); }
    void state() const { if (m_view) m_view->stateChanged(); }
    void import() const { if (m_view) m_view->importChanged(); }
    void report() const { if (m_view) m_view->importReportChanged(); }
    void preview() const { if (m_view) m_view->previewChanged(); }
    void beginEditingSiteName(int row) const { if (m_view) m_view->beginEditingSiteName(row); }

private:
    TwMainWindowView* m_view = nullptr;
};
