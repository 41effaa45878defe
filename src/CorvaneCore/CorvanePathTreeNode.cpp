/*
 * Orders, searches, deletes and copies directory-tree nodes. Child sets sort by m_Name, so a node
 * must leave its parent's set before it is renamed. The sets hold plain pointers and free nothing,
 * which is why whole trees go through DeleteTree.
 */
#include "CorvanePathTreeNode.h"

#include <utility>
#include <vector>

namespace Corvane {

bool PathTreeNodeLess::operator()(const PathTreeNode* a, const PathTreeNode* b) const { return a->m_Name < b->m_Name; }
bool PathTreeNodeLess::operator()(const PathTreeNode* a, std::string_view b) const {
  return std::string_view(a->m_Name) < b;
}
bool PathTreeNodeLess::operator()(std::string_view a, const PathTreeNode* b) const {
  return a < std::string_view(b->m_Name);
}

PathTreeNode::PathTreeNode(std::string name, FILETYPE type, PathTreeNode* parent, PackageFile* package)
    : m_Name(std::move(name)), m_Type(type), m_pParent(parent), m_pPackageFile(package) {}

std::list<PathTreeNode*> PathTreeNode::GetChildrenList() const {
  return std::list<PathTreeNode*>(m_Children.begin(), m_Children.end());
}

// The transparent comparator lets the set search by a string_view, with no temporary node or
// string.
PathTreeNode* PathTreeNode::FindChild(std::string_view name) const {
  const auto it = m_Children.find(name);
  return it == m_Children.end() ? nullptr : *it;
}

void PathTreeNode::DeleteTree(PathTreeNode* root) {
  if (!root) return;
  std::vector<PathTreeNode*> order{root};
  // The vector grows while it is scanned, hence an index and not an iterator. A root with children
  // A and B, and C under A, gives root, A, B, C.
  for (size_t i = 0; i < order.size(); ++i) order.insert(order.end(), order[i]->m_Children.begin(), order[i]->m_Children.end());
  // Children sit after their parents: delete from the back.
  for (size_t i = order.size(); i-- > 0;) delete order[i];
}

// The copy only records `parent`; it is not inserted into that node's m_Children.
PathTreeNode* PathTreeNode::CopyTree(const PathTreeNode* root, PathTreeNode* parent) {
  if (!root) return nullptr;
  PathTreeNode* copy = new PathTreeNode(root->m_Name, root->m_Type, parent, root->m_pPackageFile);
  // The stored offset is copied too, so both trees refer to the same stored bytes.
  copy->m_FileHeadInfo = root->m_FileHeadInfo;
  std::vector<std::pair<const PathTreeNode*, PathTreeNode*>> work{{root, copy}};
  try {
    while (!work.empty()) {
      const auto [from, to] = work.back();
      work.pop_back();
      for (const PathTreeNode* child : from->m_Children) {
        PathTreeNode* made = new PathTreeNode(child->m_Name, child->m_Type, to, child->m_pPackageFile);
        made->m_FileHeadInfo = child->m_FileHeadInfo;
        // The source is already sorted, so the end is the right hint. Linking before queuing lets
        // DeleteTree find the node if emplace_back throws.
        to->m_Children.insert(to->m_Children.end(), made);
        work.emplace_back(child, made);
      }
    }
  } catch (...) {
    DeleteTree(copy);
    throw;
  }
  return copy;
}

}  // namespace Corvane
