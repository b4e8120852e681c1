// The host objects of the embedded editor below the document: entities of each kind, the
// utility (picks, command line, coordinates), UCS objects and their collection, selection sets
// and their collection. Each is a small handle on a Document made on demand; every member first
// passes the fault injector under its qualified name ("LwPolyline.Area").
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "embedded/editor.h"
#include "embedded/selection_filter.h"

namespace zav::embedded {

std::shared_ptr<host::Entity> MakeEntityObject(const std::shared_ptr<Document>& document, EntityId entity);

class EditorUtility : public host::Utility {
 public:
  explicit EditorUtility(std::shared_ptr<Document> document) : document_(std::move(document)) {}
  host::EntityPick GetEntity(const std::string& Prompt) override;
  host::SubEntityPick GetSubEntity(const std::string& Prompt) override;
  void Prompt(const std::string& Message) override;
  Point3 TranslateCoordinates(const Point3& point, int From, int To, bool Displacement,
                              const Point3& OCSNormal) override;

 private:
  ScriptedPick TakePick(const char* member, const std::string& prompt, bool nested);
  std::shared_ptr<Document> document_;
};

class EditorUcs : public host::Ucs {
 public:
  EditorUcs(std::shared_ptr<Document> document, std::optional<UcsId> ucs)
      : document_(std::move(document)), ucs_(ucs) {}
  std::string Name() override;
  const std::shared_ptr<Document>& document() const { return document_; }
  std::optional<UcsId> id() const { return ucs_; }  // none: the world system

 private:
  std::shared_ptr<Document> document_;
  std::optional<UcsId> ucs_;
};

class EditorUcsCollection : public host::UcsCollection {
 public:
  explicit EditorUcsCollection(std::shared_ptr<Document> document) : document_(std::move(document)) {}
  std::shared_ptr<host::Ucs> Add(const Point3& Origin, const Point3& XAxisPoint,
                                 const Point3& YAxisPoint, const std::string& Name) override;

 private:
  std::shared_ptr<Document> document_;
};

// The named selection sets of one document.
class EditorSelectionSets : public host::SelectionSets {
 public:
  struct SetState {
    std::string name;
    std::vector<EntityId> members;
    bool deleted = false;
  };

  explicit EditorSelectionSets(std::weak_ptr<Document> document) : document_(std::move(document)) {}
  std::shared_ptr<host::SelectionSet> Item(const std::string& Name) override;
  std::shared_ptr<host::SelectionSet> Add(const std::string& Name) override;
  int32_t Count() override;

  void Remove(const std::string& name);

  // The matcher of a filter, kept for later selections with the same filter (a run filters
  // every outline's selections alike) while the drawing has the same layers and blocks.
  const FilterMatcher& MatcherFor(const Drawing& drawing, const host::SelectionFilter& filter);

 private:
  struct KnownMatcher {
    host::SelectionFilter filter;
    std::size_t layers = 0;
    std::size_t blocks = 0;
    FilterMatcher matcher;
  };
  std::shared_ptr<Document> Owner();
  std::weak_ptr<Document> document_;
  std::unordered_map<std::string, std::shared_ptr<SetState>> sets_;  // by upper-case name
  std::vector<KnownMatcher> matchers_;  // the latest few
  std::size_t next_matcher_ = 0;        // the one to replace next
};

class EditorSelectionSet : public host::SelectionSet {
 public:
  EditorSelectionSet(std::shared_ptr<Document> document, std::shared_ptr<EditorSelectionSets> owner,
                     std::shared_ptr<EditorSelectionSets::SetState> state)
      : document_(std::move(document)), owner_(std::move(owner)), state_(std::move(state)) {}
  std::string Name() override;
  void Select(int Mode, const host::SelectionFilter& filter) override;
  void SelectByPolygon(int Mode, const std::vector<double>& PointsList,
                       const host::SelectionFilter& filter) override;
  void Clear() override;
  void Delete() override;
  int32_t Count() override;
  std::shared_ptr<host::Entity> Item(int32_t Index) override;

 private:
  EditorSelectionSets::SetState& Live(const char* member);
  void Merge(std::vector<EntityId> found);

  std::shared_ptr<Document> document_;
  std::shared_ptr<EditorSelectionSets> owner_;
  std::shared_ptr<EditorSelectionSets::SetState> state_;
};

}  // namespace zav::embedded
