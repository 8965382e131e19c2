// Edit > Undo and Redo of the main window: the photo removals, reorders,
// caption edits and effect choices made there. Each step keeps the part of
// one site it changed as it was before and after the change. A step applies
// only while its site still is as the change left it: when the site changed
// in another way since (photos added, a deleted site), the step is left out
// rather than undoing more than the user did.
#pragma once

#include "TwSiteCollection.h"

#include <wx/string.h>

#include <map>
#include <memory>
#include <vector>

class TwSite;

// The parts of a site the window's commands change.
struct TwSiteUndoState {
    std::vector<wxString> images;
    std::map<wxString, wxString> captions;
    wxString effect;

    static TwSiteUndoState of(const TwSite& site);
};

enum class TwSiteUndoPart { Photos, Captions, Effect };

class TwSiteUndoHistory {
public:
    // After a change of one part of the site; `before` is the site as it was.
    // Clears what Redo would bring back.
    void changed(const TwSiteCollection::Object& site, TwSiteUndoPart part, const TwSiteUndoState& before,
                 const wxString& actionName);

    bool canUndo() const { return usable(m_undo) != nullptr; }
    bool canRedo() const { return usable(m_redo) != nullptr; }
    // The action Undo and Redo would take back or do again ("Move Photos").
    wxString undoName() const;
    wxString redoName() const;
    // Puts the site's part back; returns the site, or none when nothing was
    // left to undo (redo).
    TwSiteCollection::Object undo() { return step(m_undo, m_redo); }
    TwSiteCollection::Object redo() { return step(m_redo, m_undo); }

private:
    struct Step {
        std::weak_ptr<TwSite> site;
        TwSiteUndoPart part;
        TwSiteUndoState before;
        TwSiteUndoState after;
        wxString name;
    };
    static bool isCurrent(const Step& step);
    static const Step* usable(const std::vector<Step>& steps);
    static TwSiteCollection::Object step(std::vector<Step>& from, std::vector<Step>& to);

    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
};
