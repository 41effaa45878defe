// One node of a package's directory tree: a path component, its kind, the
// entry header of a file and the package file that holds its bytes. Children
// are kept sorted byte-wise by name (a prefix first), the order the package
// format stores them in.
#pragma once

#include <list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvanePackageFormat.h"

namespace Corvane {

class PackageFile;
class PathTreeNode;

struct PathTreeNodeLess {
  using is_transparent = void;
  bool operator()(const PathTreeNode* a, const PathTreeNode* b) const;
  bool operator()(const PathTreeNode* a, std::string_view b) const;
  bool operator()(std::string_view a, const PathTreeNode* b) const;
};

class PathTreeNode : public MemoryObject {
 public:
  enum FILETYPE : int32_t { Root = 0, Directory = 1, File = 2 };
  using ChildSet = std::set<PathTreeNode*, PathTreeNodeLess>;

  PathTreeNode(std::string name, FILETYPE type, PathTreeNode* parent, PackageFile* package);
  // Frees this node only: trees are deleted with DeleteTree.
  ~PathTreeNode() override = default;
  PathTreeNode(const PathTreeNode&) = delete;
  PathTreeNode& operator=(const PathTreeNode&) = delete;

  std::list<PathTreeNode*> GetChildrenList() const;
  PathTreeNode* FindChild(std::string_view name) const;

  PackageFile* GetPackageFile() const { return m_pPackageFile; }
  void SetPackageFile(PackageFile* package) { m_pPackageFile = package; }

  // Deletes `root` and everything below it, children first. Works without
  // recursion: a damaged package can describe a very deep tree.
  static void DeleteTree(PathTreeNode* root);
  // Deep copy of names, kinds, entry headers and package links; the copy's
  // root gets `parent`.
  static PathTreeNode* CopyTree(const PathTreeNode* root, PathTreeNode* parent);
  // Calls `visit` for every node below `root` (not for root itself).
  template <typename Visit>
  static void ForEachDescendant(const PathTreeNode* root, Visit&& visit);

  std::string m_Name;
  FILETYPE m_Type;
  PathTreeNode* m_pParent;
  FILEHEADINFO m_FileHeadInfo;
  ChildSet m_Children;

 private:
  PackageFile* m_pPackageFile;
};

template <typename Visit>
void PathTreeNode::ForEachDescendant(const PathTreeNode* root, Visit&& visit) {
  if (!root) return;
  std::vector<const PathTreeNode*> pending(root->m_Children.begin(), root->m_Children.end());
  while (!pending.empty()) {
    const PathTreeNode* node = pending.back();
    pending.pop_back();
    visit(const_cast<PathTreeNode*>(node));
    pending.insert(pending.end(), node->m_Children.begin(), node->m_Children.end());
  }
}

}  // namespace Corvane
