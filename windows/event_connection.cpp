/*
 * Connects an ApplicationEvents sink to the host's connection point and translates the incoming
 * calls. ConnectApplicationEvents finds the point and its type information, advises an EventSink,
 * and returns a Connection that undoes this when destroyed. While connected, the host calls
 * EventSink::Invoke, where Deliver turns the member id into a name and calls the matching sink
 * method. The sink is borrowed, so it must outlive the connection.
 */
#include "windows/com_ptr.h"
#include "windows/event_connection.h"

#include <string>
#include <utility>

#include <wrl/client.h>

#include "common/errors.h"
#include "windows/com_module.h"
#include "windows/com_result.h"
#include "windows/typed_dispatch.h"
#include "windows/variant.h"
#include "windows/wide_text.h"

namespace zav::win {
namespace {

using Microsoft::WRL::ComPtr;

void Check(HRESULT result, const char* what) {
  if (FAILED(result)) throw HostError(static_cast<int32_t>(result), std::string("application events: ") + what);
}

// Asks the type information only, so no object is called. The const_cast is there because
// GetIDsOfNames takes non-const strings.
bool HasMember(ITypeInfo* events, const wchar_t* name) {
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  MEMBERID id = MEMBERID_NIL;
  return SUCCEEDED(events->GetIDsOfNames(names, 1, &id));
}

// The sink object the host calls: an IDispatch answering to the event interface's IID, that
// turns each call into a call of the ApplicationEvents member of the same name.
class EventSink final : public TypedDispatch<IDispatch> {
 public:
  EventSink(REFIID events_id, ITypeInfo* events_type, host::ApplicationEvents& sink)
      : events_id_(events_id), events_type_(events_type), sink_(&sink) {}

  void Disconnect() { sink_ = nullptr; }  // calls still under way after Unadvise are ignored

  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                                   VARIANT*, EXCEPINFO*, UINT*) override {
    // An exception from the sink or from a conversion goes back to the host as a failure code.
    return GuardedResult([&] { Deliver(dispIdMember, pDispParams); });
  }

 private:
  void* Find(REFIID riid) override {
    // The event interface is called through Invoke alone, so the IDispatch pointer serves for its
    // IID too.
    if (riid == events_id_) return static_cast<IDispatch*>(this);
    return TypedDispatch::Find(riid);
  }
  HRESULT TypeInformation(ITypeInfo*& type) override {
    type = events_type_.Get();
    return S_OK;
  }

  void Deliver(DISPID member, const DISPPARAMS* parameters) {
    if (sink_ == nullptr || parameters == nullptr) return;
    BSTR raw_name = nullptr;
    UINT count = 0;
    // Asks for one name, which is the member's own, not those of its parameters. An unknown id is
    // ignored, and the host still gets S_OK.
    if (FAILED(events_type_->GetNames(member, &raw_name, 1, &count)) || count == 0) return;
    const std::string name = BstrToUtf8(raw_name);
    ::SysFreeString(raw_name);
    // Arguments arrive last to first.
    const VARIANT* arguments = parameters->rgvarg;
    // The first parameter is at argument_count - 1: with the two arguments of SysVarChanged, the
    // name is at index 1 and the value at index 0.
    const UINT argument_count = parameters->cArgs;
    if (name == "BeginQuit" && argument_count >= 1) {
      VARIANT& cancel = parameters->rgvarg[argument_count - 1];
      // Starts from the host's present value, so a sink that leaves the flag alone writes the same
      // answer back.
      bool cancelled = ToValue(cancel).AsBool();
      sink_->BeginQuit(cancelled);
      WriteBack(cancel, cancelled);
    } else if (name == "SysVarChanged" && argument_count >= 2) {
      sink_->SysVarChanged(ToValue(arguments[argument_count - 1]).AsText(), ToValue(arguments[argument_count - 2]));
    }
  }

  // Handles a reference to a boolean and a reference to a variant; in any other form there is
  // nowhere to write, and the answer is dropped.
  static void WriteBack(VARIANT& cancel, bool cancelled) {
    const VARIANT_BOOL value = cancelled ? VARIANT_TRUE : VARIANT_FALSE;
    if (cancel.vt == (VT_BYREF | VT_BOOL) && cancel.pboolVal != nullptr) {
      *cancel.pboolVal = value;
    } else if (cancel.vt == (VT_BYREF | VT_VARIANT) && cancel.pvarVal != nullptr) {
      ::VariantClear(cancel.pvarVal);
      // The old content was cleared just before, so setting type and value directly leaks nothing.
      cancel.pvarVal->vt = VT_BOOL;
      cancel.pvarVal->boolVal = value;
    }
  }

  ModuleLock module_lock_;
  // A copy, since the constructor receives a reference to the caller's local variable.
  IID events_id_;
  ComPtr<ITypeInfo> events_type_;
  // Not owned; null once Disconnect has run, which Deliver checks first.
  host::ApplicationEvents* sink_;
};

// The connection point of the application whose event interface has BeginQuit.
ComPtr<IConnectionPoint> FindEventsPoint(IDispatch* application, IID& events_id, ComPtr<ITypeInfo>& events_type) {
  ComPtr<IConnectionPointContainer> container;
  Check(application->QueryInterface(IID_PPV_ARGS(&container)), "the application has no connection points");
  ComPtr<ITypeInfo> application_type;
  Check(application->GetTypeInfo(0, LOCALE_USER_DEFAULT, &application_type), "no type information");
  ComPtr<ITypeLib> library;
  // GetContainingTypeLib needs somewhere to put the index, which is not used afterwards.
  UINT index = 0;
  Check(application_type->GetContainingTypeLib(&library, &index), "no type library");
  ComPtr<IEnumConnectionPoints> points;
  Check(container->EnumConnectionPoints(&points), "connection points cannot be listed");
  ComPtr<IConnectionPoint> point;
  // Next returns S_FALSE at the end of the list. ReleaseAndGetAddressOf drops the previous point
  // before the next one is stored.
  while (points->Next(1, point.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
    IID id{};
    ComPtr<ITypeInfo> type;
    // The tests run left to right, each needing the result of the one before. A point whose
    // interface is not in this library is passed over, not treated as an error.
    if (SUCCEEDED(point->GetConnectionInterface(&id)) && SUCCEEDED(library->GetTypeInfoOfGuid(id, &type)) &&
        HasMember(type.Get(), L"BeginQuit")) {
      events_id = id;
      events_type = type;
      return point;
    }
  }
  throw HostError(static_cast<int32_t>(CONNECT_E_NOCONNECTION), "application events: no event interface with BeginQuit");
}

// Holds the advise cookie; going away disconnects the sink first, so that nothing reaches the
// system's sink after the connection is dropped.
class Connection {
 public:
  Connection(ComPtr<IConnectionPoint> point, ComPtr<EventSink> sink, DWORD cookie)
      : point_(std::move(point)), sink_(std::move(sink)), cookie_(cookie) {}
  ~Connection() {
    // The host may keep its reference to the EventSink after Unadvise; the object then lives on,
    // but no longer points at the system's sink.
    sink_->Disconnect();
    point_->Unadvise(cookie_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

 private:
  ComPtr<IConnectionPoint> point_;
  ComPtr<EventSink> sink_;
  DWORD cookie_;
};

}  // namespace

host::EventConnection ConnectApplicationEvents(IDispatch* application, host::ApplicationEvents& sink) {
  IID events_id{};
  ComPtr<ITypeInfo> events_type;
  ComPtr<IConnectionPoint> point = FindEventsPoint(application, events_id, events_type);
  ComPtr<EventSink> event_sink = Adopt(new EventSink(events_id, events_type.Get(), sink));
  DWORD cookie = 0;
  // If Advise fails, the throw releases `event_sink` and `point`. No Connection exists yet, so
  // Unadvise is never called with a cookie that was not given out.
  Check(point->Advise(event_sink.Get(), &cookie), "the application refused the connection");
  return std::make_shared<Connection>(std::move(point), std::move(event_sink), cookie);
}

}  // namespace zav::win
