// The pages of a paged control (ListView, TabControl) in the order a layout
// file writes them, noted while it loads (or in the original's order while
// it is cloned). The file's ActivePageIndex counts them so; among the
// control's own pages AlwaysOnTop and ZOrder may place them otherwise (an
// on-top page after the plain ones), and the index read as it stands would
// name another page. A save writes the pages in the control's order with
// the index of that order, so a saved file reads back to the page it was
// saved with.
#pragma once

#include <memory>
#include <vector>

#include "GlimmetDelegateList.h"
#include "GlimmetUIControl.h"

namespace Glimmet {

class WrittenPages {
 public:
  // A child the file gave (null: none), noted after those it gave before
  // when it is one of the owner's pages; handed back.
  UIControl* Note(const UIControl& owner, UIControl* loaded) {
    if (loaded && loaded->GetLogicParent() == &owner)
      m_Pages.push_back(std::make_unique<WatchedPointer<UIControl>>(loaded));
    return loaded;
  }
  // The source's children cloned onto `clone` (a control of the source's
  // class), each noted at its place among the source's: the source's index,
  // which the clone copied, then names the page the source shows, wherever
  // z-order files its copy among the clone's pages. A child whose copy did
  // not land keeps its place, noted as none. The caller keeps the clone.
  void NoteClones(const UIControl& source, UIControl& clone) {
    const std::vector<Corvane::RefPointer<UIControl>> children(source.GetLogicChildrenBegin(),
                                                                source.GetLogicChildrenEnd());
    for (const Corvane::RefPointer<UIControl>& child : children) {
      // The add runs the clone's handlers, which may drop the copy.
      auto copy = std::make_unique<WatchedPointer<UIControl>>(dynamic_cast<UIControl*>(child->Clone()));
      if (UIControl* made = copy->Get()) clone.AddChildDefault(made);
      UIControl* page = copy->Get();
      if (page && page->GetLogicParent() != &clone) copy->Reset(nullptr);
      m_Pages.push_back(std::move(copy));
    }
  }
  // The owner's own index of the page at place `written` in the file: -1
  // when the place is none of the file's, or its page went or left the
  // owner meanwhile; `written` itself when the file gave no pages. The
  // notes are forgotten.
  int TakeIndex(const UIControl& owner, int written) {
    if (m_Pages.empty()) return written;
    UIControl* page = nullptr;
    if (written >= 0 && size_t(written) < m_Pages.size()) page = m_Pages[size_t(written)]->Get();
    m_Pages.clear();
    return page && page->GetLogicParent() == &owner ? owner.GetLogicChildIndex(page) : -1;
  }

 private:
  std::vector<std::unique_ptr<WatchedPointer<UIControl>>> m_Pages;
};

}  // namespace Glimmet
