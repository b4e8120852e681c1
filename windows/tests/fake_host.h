// The test's drawing editor: a small in-memory drawing (outline and deduction polylines, label
// blocks with attributes) served as late-bound automation objects with the members the add-in
// uses, named selection sets that select by filter and polygon, scripted picks, a command line,
// and the application's events through a connection point.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/cad_host.h"
#include "windows/win32.h"

namespace zav::win::testing {

struct FakeEntity {
  std::string handle;
  std::string object_name;  // "AcDbPolyline", "AcDbBlockReference", "AcDbAttribute", "AcDbLine"
  std::string layer = "0";
  int32_t color = 256;
  int32_t lineweight = -1;
  std::vector<double> coordinates;  // polylines: x, y pairs
  host::Point3 insertion{};         // block references
  std::string block_name;
  double scale = 1.0;
  std::vector<std::shared_ptr<FakeEntity>> attributes;
  std::string tag;  // attributes
  std::string text;
};

struct FakeDrawing {
  std::string caption = "ZAV Testzeichnung - [Karte.dwg]";
  std::string version = "17.0s (LMS Tech)";
  bool has_document = true;
  bool caption_fails = false;  // the application's Caption refuses to be read
  // GetInterfaceObject serves a Visual LISP stand-in whose "read" keeps the text in an object
  // and whose "eval" gives back "=" and that text.
  bool has_visual_lisp = false;
  std::vector<std::string> interface_requests;  // the ProgIDs asked for
  std::vector<std::shared_ptr<FakeEntity>> entities;
  std::map<std::string, std::vector<std::shared_ptr<FakeEntity>>> selection_sets;
  std::vector<std::string> ucs_names;
  std::string active_ucs = "Welt";
  std::vector<std::string> command_line;           // texts written with Prompt
  std::deque<std::shared_ptr<FakeEntity>> picks;   // answers of GetEntity / GetSubEntity; null cancels
  std::vector<std::string> pick_prompts;
  int zooms = 0;

  std::shared_ptr<FakeEntity> AddPolyline(const std::string& layer, std::vector<double> coordinates);
  std::shared_ptr<FakeEntity> AddLabel(const std::string& block, host::Point3 at, const std::string& tag,
                                       const std::string& text);
  std::shared_ptr<FakeEntity> AddEntity(FakeEntity entity);
};

// The application object of `drawing` (a new reference). The drawing must outlive it.
IDispatch* MakeFakeApplication(FakeDrawing& drawing);

// Raises BeginQuit on every connected sink of an application made by MakeFakeApplication;
// true when a sink asked to cancel.
bool FireBeginQuit(IDispatch* application);
// How many sinks are connected now.
size_t ConnectedSinks(IDispatch* application);

// The entity object of one drawing entity (a new reference), as the host hands them out.
IDispatch* MakeFakeEntity(FakeDrawing& drawing, const std::shared_ptr<FakeEntity>& entity);

}  // namespace zav::win::testing
