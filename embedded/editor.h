// The embedded drawing editor as the system sees it: an application with documents over
// Drawings, implementing every member of the host interface (host/cad_host.h). Beside it, what
// composition points and tests need: interface objects by ProgID, firing the application's
// events, scripted picks, the command-line log, the current view and fault injection.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "embedded/drawing.h"
#include "embedded/fault_injection.h"
#include "host/cad_host.h"

namespace zav::embedded {

class Application;
class EditorSelectionSets;

// The visible part of the drawing, as the zoom members leave it (world coordinates).
struct View {
  Point3 lower_left{0, 0, 0};
  Point3 upper_right{0, 0, 0};
};

// One scripted answer to the user's next pick (GetEntity or GetSubEntity).
struct ScriptedPick {
  enum class Kind {
    kEntity,   // a top-level entity
    kNested,   // an attribute or a block's own geometry inside a block reference
    kNothing,  // a click on empty space
    kCancel,   // Esc
  };
  Kind kind = Kind::kCancel;
  EntityId entity = 0;     // kEntity: the entity; kNested: the innermost one
  EntityId reference = 0;  // kNested: the block reference it is seen through
  Point3 point{};

  static ScriptedPick Entity(EntityId entity, Point3 point = {});
  static ScriptedPick Nested(EntityId inner, EntityId reference, Point3 point = {});
  static ScriptedPick Nothing();
  static ScriptedPick Cancel();
};

// One open drawing. It is the host's document object itself.
class Document : public host::HostDocument, public std::enable_shared_from_this<Document> {
 public:
  Document(std::shared_ptr<Drawing> drawing, std::string name, std::weak_ptr<embedded::Application> app,
           std::shared_ptr<FaultInjector> faults);
  ~Document() override;

  Drawing& drawing() { return *drawing_; }
  const std::shared_ptr<Drawing>& shared_drawing() const { return drawing_; }
  const std::string& Name() const { return name_; }

  // The host object of an entity of this drawing (the right kind: LwPolyline, BlockReference,
  // Attribute or plain Entity).
  std::shared_ptr<host::Entity> EntityObject(EntityId entity);

  // Tests: picks answered in order (an empty queue answers as a cancel), the command line.
  void QueuePick(ScriptedPick pick);
  // An interactive front end: once the queued picks are used up, the user is asked. `nested`
  // says the pick may reach inside a block reference (GetSubEntity). The prompt is already on
  // the command line when the source is called.
  using PickSource = std::function<ScriptedPick(const std::string& prompt, bool nested)>;
  void SetPickSource(PickSource source) { pick_source_ = std::move(source); }
  std::size_t PendingPicks() const { return picks_.size() - next_pick_; }
  const std::string& CommandLine() const { return command_line_; }
  void ClearCommandLine() { command_line_.clear(); }

  const View& CurrentView() const { return view_; }
  void SetView(const View& view) { view_ = view; }
  // Active UCS: a record of the drawing, or none for the world system.
  std::optional<UcsId> ActiveUcsId() const { return active_ucs_; }
  void SetActiveUcsId(std::optional<UcsId> ucs) { active_ucs_ = ucs; }

  // Data that other parts keep per document (the AutoLISP namespace, say), by key.
  std::shared_ptr<void> Attachment(const std::string& key) const;
  void SetAttachment(const std::string& key, std::shared_ptr<void> value);

  FaultInjector& Faults() { return *faults_; }  // the application's

  // host::HostDocument
  std::shared_ptr<host::Utility> Utility() override;
  std::shared_ptr<host::SelectionSets> SelectionSets() override;
  std::shared_ptr<host::UcsCollection> UserCoordinateSystems() override;
  std::shared_ptr<host::Ucs> ActiveUCS() override;  // the world system reads as a Ucs named ""
  void SetActiveUCS(const std::shared_ptr<host::Ucs>& ucs) override;
  std::shared_ptr<host::HostApplication> Application() override;

 private:
  friend class EditorUtility;
  friend class EditorSelectionSets;
  std::optional<ScriptedPick> NextPick(const std::string& prompt, bool nested);
  void AppendToCommandLine(const std::string& text) { command_line_ += text; }

  std::shared_ptr<Drawing> drawing_;
  std::string name_;
  std::weak_ptr<embedded::Application> app_;
  std::shared_ptr<FaultInjector> faults_;
  std::vector<ScriptedPick> picks_;
  std::size_t next_pick_ = 0;
  PickSource pick_source_;
  std::string command_line_;
  View view_;
  std::optional<UcsId> active_ucs_;
  std::shared_ptr<EditorSelectionSets> selection_sets_;
  std::map<std::string, std::shared_ptr<void>> attachments_;
};

class Application : public host::HostApplication, public std::enable_shared_from_this<Application> {
 public:
  using InterfaceFactory = std::function<std::shared_ptr<host::Automation>(Application& app)>;

  static std::shared_ptr<Application> Create();
  ~Application() override;

  // Documents. The one opened last is active; with none, ActiveDocument fails.
  std::shared_ptr<Document> Open(std::shared_ptr<Drawing> drawing,
                                 std::string name = "Drawing1.dxf");
  void Activate(const std::shared_ptr<Document>& document);
  void Close(const std::shared_ptr<Document>& document);  // another one becomes active
  std::shared_ptr<Document> Active() const { return active_; }  // may be null
  const std::vector<std::shared_ptr<Document>>& Documents() const { return documents_; }

  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  void SetVersion(std::string version) { version_ = std::move(version); }

  // GetInterfaceObject answers a registered ProgID by calling its factory; others fail.
  void RegisterInterfaceObject(const std::string& prog_id, InterfaceFactory factory);

  // Tests: fire the events to every connected sink. BeginQuit says whether quitting goes on
  // (no sink set Cancel).
  bool FireBeginQuit();
  void FireSysVarChanged(const std::string& name, const Value& value);

  FaultInjector& Faults() { return *faults_; }

  // host::HostApplication
  std::shared_ptr<host::HostDocument> ActiveDocument() override;
  std::string Caption() override;
  std::string Version() override;
  std::shared_ptr<host::Automation> GetInterfaceObject(const std::string& ProgID) override;
  void ZoomExtents() override;
  void ZoomWindow(const Point3& LowerLeft, const Point3& UpperRight) override;
  host::EventConnection ConnectEvents(host::ApplicationEvents& sink) override;

 private:
  Application() = default;
  Document& RequireActive(const char* member);

  std::vector<std::shared_ptr<Document>> documents_;
  std::shared_ptr<Document> active_;
  std::string caption_;  // empty: "Drawing Editor - [<active document>]"
  std::string version_ = "17.0s (LMS Tech)";
  std::map<std::string, InterfaceFactory> interface_factories_;
  struct EventSinkSlot;
  std::vector<std::weak_ptr<EventSinkSlot>> sinks_;
  std::shared_ptr<FaultInjector> faults_ = std::make_shared<FaultInjector>();
};

}  // namespace zav::embedded
