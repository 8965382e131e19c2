// What the main window redraws when its controller changed something.
#pragma once

class TwMainWindowView {
public:
    virtual ~TwMainWindowView() = default;
    virtual void sitesChanged() {}   // rows or the selected row
    virtual void photosChanged() {}  // the shown photos, their titles or the selection
    virtual void stateChanged() {}   // enabled states, label, effect pop-up, caption panel
    virtual void importChanged() {}  // import progress shown or hidden, its text
    virtual void importReportChanged() {}  // what batches could not add, shown or dismissed
    virtual void previewChanged() {}       // Preview in Browser's progress in the status row
    virtual void beginEditingSiteName(int row) { (void)row; }
};
