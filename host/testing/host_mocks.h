// gmock stand-ins for the host objects that the geometry and run unit tests need. For tests
// only; the integration tests use the embedded drawing editor instead.
#pragma once

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "host/automation.h"
#include "host/cad_host.h"

namespace zav::testing {

// The members that the entity mocks below have in common, written once because each mock derives
// from a different host interface and must override them itself. The last line has no semicolon,
// so the place of use supplies it. A pure virtual member added to host::Entity needs a line here,
// or none of these mocks can be instantiated.
#define ZAV_MOCK_ENTITY_MEMBERS                                                       \
  MOCK_METHOD(std::string, Handle, (), (override));                                 \
  MOCK_METHOD(std::string, ObjectName, (), (override));                             \
  MOCK_METHOD(std::string, Layer, (), (override));                                  \
  MOCK_METHOD(void, SetLayer, (const std::string&), (override));                    \
  MOCK_METHOD(int32_t, color, (), (override));                                      \
  MOCK_METHOD(void, Setcolor, (int32_t), (override));                               \
  MOCK_METHOD(int32_t, Lineweight, (), (override));                                 \
  MOCK_METHOD(void, SetLineweight, (int32_t), (override));                          \
  MOCK_METHOD(std::shared_ptr<host::Entity>, Copy, (), (override));                 \
  MOCK_METHOD(void, ScaleEntity, (const host::Point3&, double), (override));        \
  MOCK_METHOD(void, Update, (), (override));                                        \
  MOCK_METHOD(host::BoundingBox, GetBoundingBox, (), (override))

// As in the other mocks here, no behaviour is set: an unscripted member gives gmock's default for
// its return type, such as 0, false, an empty string or a null pointer. Code that goes on to use
// the result of Copy therefore needs that call scripted.
class MockEntity : public host::Entity {
 public:
  ZAV_MOCK_ENTITY_MEMBERS;
};

// Nothing ties the members to one another: a test that scripts Coordinates must also script the
// Closed, GetBulge and Area that its code reads, in agreement with them.
class MockLwPolyline : public host::LwPolyline {
 public:
  ZAV_MOCK_ENTITY_MEMBERS;
  MOCK_METHOD(std::vector<double>, Coordinates, (), (override));
  MOCK_METHOD(double, Elevation, (), (override));
  MOCK_METHOD(host::Point3, Normal, (), (override));
  MOCK_METHOD(bool, Closed, (), (override));
  MOCK_METHOD(double, GetBulge, (int32_t), (override));
  MOCK_METHOD(double, Area, (), (override));
};

class MockBlockReference : public host::BlockReference {
 public:
  ZAV_MOCK_ENTITY_MEMBERS;
  MOCK_METHOD(host::Point3, InsertionPoint, (), (override));
  MOCK_METHOD(std::string, Name, (), (override));
  MOCK_METHOD(bool, HasAttributes, (), (override));
  // Independent of HasAttributes: unscripted, the two agree on no attributes (false and an empty
  // list), but a test that gives attributes to code reading both must script both.
  MOCK_METHOD(std::vector<std::shared_ptr<host::Attribute>>, GetAttributes, (), (override));
};

// The last user of the shared member macro, which is undefined right after it; another entity mock
// has to stand above that line.
class MockAttribute : public host::Attribute {
 public:
  ZAV_MOCK_ENTITY_MEMBERS;
  MOCK_METHOD(std::string, TagString, (), (override));
  MOCK_METHOD(std::string, TextString, (), (override));
  MOCK_METHOD(void, SetTextString, (const std::string&), (override));
};

#undef ZAV_MOCK_ENTITY_MEMBERS

class MockApplication : public host::HostApplication {
 public:
  MOCK_METHOD(std::shared_ptr<host::HostDocument>, ActiveDocument, (), (override));
  MOCK_METHOD(std::string, Caption, (), (override));
  MOCK_METHOD(std::string, Version, (), (override));
  // The Visual LISP bridge gets its object here, by ProgID. An unscripted call gives a null
  // pointer, which the bridge treats as a failed acquisition, just as it does a thrown HostError.
  MOCK_METHOD(std::shared_ptr<host::Automation>, GetInterfaceObject, (const std::string&), (override));
  MOCK_METHOD(void, ZoomExtents, (), (override));
  MOCK_METHOD(void, ZoomWindow, (const host::Point3&, const host::Point3&), (override));
  MOCK_METHOD(host::EventConnection, ConnectEvents, (host::ApplicationEvents&), (override));
};

// The Visual LISP bridge does not reach this mock: it takes its document by name from the Visual
// LISP object, not from MockApplication.
class MockDocument : public host::HostDocument {
 public:
  MOCK_METHOD(std::shared_ptr<host::Utility>, Utility, (), (override));
  MOCK_METHOD(std::shared_ptr<host::SelectionSets>, SelectionSets, (), (override));
  MOCK_METHOD(std::shared_ptr<host::UcsCollection>, UserCoordinateSystems, (), (override));
  MOCK_METHOD(std::shared_ptr<host::Ucs>, ActiveUCS, (), (override));
  MOCK_METHOD(void, SetActiveUCS, (const std::shared_ptr<host::Ucs>&), (override));
  MOCK_METHOD(std::shared_ptr<host::HostApplication>, Application, (), (override));
};

class MockUtility : public host::Utility {
 public:
  MOCK_METHOD(host::EntityPick, GetEntity, (const std::string&), (override));
  MOCK_METHOD(host::SubEntityPick, GetSubEntity, (const std::string&), (override));
  MOCK_METHOD(void, Prompt, (const std::string&), (override));
  MOCK_METHOD(host::Point3, TranslateCoordinates,
              (const host::Point3&, int, int, bool, const host::Point3&), (override));
};

}  // namespace zav::testing
