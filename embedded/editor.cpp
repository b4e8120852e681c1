/*
 * Runs the embedded editor as an application object that owns its open documents, at most one of
 * them active. Application::Open builds a document over a shared Drawing and gives it a weak link
 * back plus the application's own fault injector, so a fault rule set there also reaches document
 * members. Host members first pass their name to that injector, then do their work. Picks, the UCS
 * and the view are state of the document; the zoom members write to whichever document is active.
 */
#include "embedded/editor.h"

#include <algorithm>

#include "common/errors.h"
#include "common/text.h"
#include "embedded/host_objects.h"

namespace zav::embedded {

ScriptedPick ScriptedPick::Entity(EntityId entity, Point3 point) {
  return {Kind::kEntity, entity, 0, point};
}
ScriptedPick ScriptedPick::Nested(EntityId inner, EntityId reference, Point3 point) {
  return {Kind::kNested, inner, reference, point};
}
ScriptedPick ScriptedPick::Nothing() { return {Kind::kNothing, 0, 0, {}}; }
ScriptedPick ScriptedPick::Cancel() { return {Kind::kCancel, 0, 0, {}}; }

// --- Document --------------------------------------------------------------------------

Document::Document(std::shared_ptr<Drawing> drawing, std::string name,
                   std::weak_ptr<embedded::Application> app, std::shared_ptr<FaultInjector> faults)
    : drawing_(std::move(drawing)), name_(std::move(name)), app_(std::move(app)), faults_(std::move(faults)) {}

// Nothing selects in a closed document's drawing any more, until it is opened again.
Document::~Document() {
  if (drawing_) drawing_->ReleaseCaches();
}

std::shared_ptr<host::Entity> Document::EntityObject(EntityId entity) {
  return MakeEntityObject(shared_from_this(), entity);
}

void Document::QueuePick(ScriptedPick pick) { picks_.push_back(pick); }

std::optional<ScriptedPick> Document::NextPick(const std::string& prompt, bool nested) {
  // Answered picks stay in the vector and only the cursor moves: with six queued and one taken,
  // PendingPicks gives 5. A pick queued after the source has begun answering is served before the
  // source is asked again.
  if (next_pick_ >= picks_.size()) {
    if (pick_source_) return pick_source_(prompt, nested);
    return std::nullopt;
  }
  return picks_[next_pick_++];
}

// The void pointer carries no type, so the caller must cast to the type that was stored.
std::shared_ptr<void> Document::Attachment(const std::string& key) const {
  auto found = attachments_.find(key);
  return found == attachments_.end() ? nullptr : found->second;
}

void Document::SetAttachment(const std::string& key, std::shared_ptr<void> value) {
  attachments_[key] = std::move(value);
}

std::shared_ptr<host::Utility> Document::Utility() {
  faults_->Check("Document.Utility");
  return std::make_shared<EditorUtility>(shared_from_this());
}

std::shared_ptr<host::SelectionSets> Document::SelectionSets() {
  faults_->Check("Document.SelectionSets");
  // Kept for the document's lifetime so that named sets are found again on the next call. The
  // collection gets a weak pointer because the document owns it, and a strong one would keep both
  // alive.
  if (!selection_sets_) selection_sets_ = std::make_shared<EditorSelectionSets>(weak_from_this());
  return selection_sets_;
}

std::shared_ptr<host::UcsCollection> Document::UserCoordinateSystems() {
  faults_->Check("Document.UserCoordinateSystems");
  return std::make_shared<EditorUcsCollection>(shared_from_this());
}

std::shared_ptr<host::Ucs> Document::ActiveUCS() {
  faults_->Check("Document.ActiveUCS");
  return std::make_shared<EditorUcs>(shared_from_this(), active_ucs_);
}

void Document::SetActiveUCS(const std::shared_ptr<host::Ucs>& ucs) {
  faults_->Check("Document.SetActiveUCS");
  const auto* ours = dynamic_cast<const EditorUcs*>(ucs.get());
  // A null argument fails the cast and is refused here too. UCS ids belong to one drawing's
  // records, so an id from another document must not get through.
  if (!ours || ours->document().get() != this) {
    throw HostError(host_error::kInvalidArgument, "not a UCS of this document");
  }
  active_ucs_ = ours->id();
}

std::shared_ptr<host::HostApplication> Document::Application() {
  faults_->Check("Document.Application");
  auto app = app_.lock();
  if (!app) throw HostError(host_error::kFailed, "the application is gone");
  return app;
}

// --- Application -----------------------------------------------------------------------

struct Application::EventSinkSlot {
  // Not owned: the sink must live as long as its connection.
  host::ApplicationEvents* sink;
};

// The constructor is private, out of reach of make_shared; shared ownership is needed because Open
// uses weak_from_this.
std::shared_ptr<Application> Application::Create() { return std::shared_ptr<Application>(new Application()); }

Application::~Application() = default;

std::shared_ptr<Document> Application::Open(std::shared_ptr<Drawing> drawing, std::string name) {
  auto document = std::make_shared<Document>(std::move(drawing), std::move(name), weak_from_this(), faults_);
  documents_.push_back(document);
  active_ = document;
  return document;
}

void Application::Activate(const std::shared_ptr<Document>& document) {
  if (std::find(documents_.begin(), documents_.end(), document) == documents_.end()) {
    throw Error("the document is not open in this application");
  }
  active_ = document;
}

void Application::Close(const std::shared_ptr<Document>& document) {
  std::erase(documents_, document);
  // The fallback is the document opened last among those left, not the one active before: with A,
  // B, C open and B active, closing B activates C.
  if (active_ == document) active_ = documents_.empty() ? nullptr : documents_.back();
}

void Application::RegisterInterfaceObject(const std::string& prog_id, InterfaceFactory factory) {
  interface_factories_[ToUpper(prog_id)] = std::move(factory);
}

bool Application::FireBeginQuit() {
  std::erase_if(sinks_, [](const auto& slot) { return slot.expired(); });
  // Iterates over a copy because a sink may connect another during its callback, and growing
  // sinks_ would invalidate the iterators. The first veto ends the round, so later sinks are not
  // asked.
  const auto slots = sinks_;
  for (const auto& weak : slots) {
    auto slot = weak.lock();
    if (!slot) continue;
    bool cancel = false;
    slot->sink->BeginQuit(cancel);
    if (cancel) return false;
  }
  return true;
}

void Application::FireSysVarChanged(const std::string& name, const Value& value) {
  std::erase_if(sinks_, [](const auto& slot) { return slot.expired(); });
  const auto slots = sinks_;
  for (const auto& weak : slots) {
    if (auto slot = weak.lock()) slot->sink->SysVarChanged(name, value);
  }
}

Document& Application::RequireActive(const char* member) {
  // The fault check comes first, so an injected error wins over kNoActiveDocument.
  faults_->Check(member);
  if (!active_) throw HostError(host_error::kNoActiveDocument, "no drawing is open");
  return *active_;
}

std::shared_ptr<host::HostDocument> Application::ActiveDocument() {
  RequireActive("Application.ActiveDocument");
  return active_;
}

std::string Application::Caption() {
  faults_->Check("Application.Caption");
  if (!caption_.empty()) return caption_;
  return active_ ? "Drawing Editor - [" + active_->Name() + "]" : "Drawing Editor";
}

std::string Application::Version() {
  faults_->Check("Application.Version");
  return version_;
}

std::shared_ptr<host::Automation> Application::GetInterfaceObject(const std::string& ProgID) {
  faults_->Check("Application.GetInterfaceObject");
  // Upper-casing here and at registration makes the ProgID match regardless of letter case.
  auto found = interface_factories_.find(ToUpper(ProgID));
  if (found == interface_factories_.end()) {
    throw HostError(host_error::kNotFound, "no interface object \"" + ProgID + "\"");
  }
  auto object = found->second(*this);
  if (!object) throw HostError(host_error::kFailed, "the interface object \"" + ProgID + "\" could not be made");
  return object;
}

void Application::ZoomExtents() {
  Document& document = RequireActive("Application.ZoomExtents");
  if (const auto box = document.drawing().ModelExtents()) document.SetView({box->min, box->max});
}

void Application::ZoomWindow(const Point3& LowerLeft, const Point3& UpperRight) {
  Document& document = RequireActive("Application.ZoomWindow");
  View view;
  // Sorted axis by axis, so corners may come in either order: (10,10,0) and (2,3,0) give (2,3,0)
  // to (10,10,0).
  for (int i = 0; i < 3; ++i) {
    view.lower_left[i] = std::min(LowerLeft[i], UpperRight[i]);
    view.upper_right[i] = std::max(LowerLeft[i], UpperRight[i]);
  }
  document.SetView(view);
}

host::EventConnection Application::ConnectEvents(host::ApplicationEvents& sink) {
  faults_->Check("Application.ConnectEvents");
  // The returned handle is the slot's lasting strong owner; sinks_ holds a weak pointer, so
  // dropping the handle disconnects the sink.
  auto slot = std::make_shared<EventSinkSlot>(EventSinkSlot{&sink});
  sinks_.push_back(slot);
  return slot;
}

}  // namespace zav::embedded
