/*
 * Records undo steps as before and after snapshots of one part of a site, and moves them between
 * the undo and redo stacks. A step holds its site by a weak pointer and is usable only while that
 * part of the site equals the step's after snapshot. Undo and redo discard stale steps from the
 * top, restore the before part, swap the snapshots, and re-read the site as the new after.
 */
#include "TwSiteUndoHistory.h"

#include "TwSite.h"

namespace {

constexpr std::size_t kMaxSteps = 100;

bool samePart(const TwSiteUndoState& a, const TwSiteUndoState& b, TwSiteUndoPart part) {
    switch (part) {
        case TwSiteUndoPart::Photos: return a.images == b.images;
        case TwSiteUndoPart::Captions: return a.captions == b.captions;
        case TwSiteUndoPart::Effect: return a.effect == b.effect;
    }
    // Reached only for a value outside the enum.
    return false;
}

void apply(TwSite& site, const TwSiteUndoState& state, TwSiteUndoPart part) {
    switch (part) {
        case TwSiteUndoPart::Photos: site.setAllImages(state.images); break;
        case TwSiteUndoPart::Captions: site.setImageCaptions(state.captions); break;
        case TwSiteUndoPart::Effect: site.settings().imageEffect = state.effect; break;
    }
}

}  // namespace

TwSiteUndoState TwSiteUndoState::of(const TwSite& site) {
    return {site.images(), site.imageCaptions(), site.settings().imageEffect};
}

void TwSiteUndoHistory::changed(const TwSiteCollection::Object& site, TwSiteUndoPart part,
                                const TwSiteUndoState& before, const wxString& actionName) {
    if (!site) return;
    Step step{site, part, before, TwSiteUndoState::of(*site), actionName};
    // A change that left the part as it was adds no step and keeps the redo stack.
    if (samePart(step.before, step.after, part)) return;
    m_redo.clear();
    // With 100 steps held, a new step drops the oldest, so that one can no longer be undone.
    if (m_undo.size() == kMaxSteps) m_undo.erase(m_undo.begin());
    m_undo.push_back(std::move(step));
}

bool TwSiteUndoHistory::isCurrent(const Step& step) {
    const auto site = step.site.lock();
    return site && samePart(TwSiteUndoState::of(*site), step.after, step.part);
}

// The newest step that still applies; the ones above it are out of date.
const TwSiteUndoHistory::Step* TwSiteUndoHistory::usable(const std::vector<Step>& steps) {
    // This scans without removing, so canUndo and undoName agree with the step that step() will
    // pop down to.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (isCurrent(*it)) return &*it;
    }
    return nullptr;
}

wxString TwSiteUndoHistory::undoName() const {
    const Step* s = usable(m_undo);
    return s ? s->name : wxString();
}

wxString TwSiteUndoHistory::redoName() const {
    const Step* s = usable(m_redo);
    return s ? s->name : wxString();
}

TwSiteCollection::Object TwSiteUndoHistory::step(std::vector<Step>& from, std::vector<Step>& to) {
    while (!from.empty() && !isCurrent(from.back())) from.pop_back();
    if (from.empty()) return nullptr;
    Step step = std::move(from.back());
    from.pop_back();
    const auto site = step.site.lock();
    // site is not null here: isCurrent just locked the same weak pointer.
    apply(*site, step.before, step.part);
    std::swap(step.before, step.after);
    step.after = TwSiteUndoState::of(*site);  // as the site holds it (names it refuses stay out)
    to.push_back(std::move(step));
    return site;
}
