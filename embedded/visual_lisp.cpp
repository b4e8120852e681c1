#include "embedded/visual_lisp.h"

#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/worker_pool.h"
#include "lisp/drawing.h"
#include "lisp/interpreter.h"
#include "lisp/lisp_error.h"

namespace zav::embedded {
namespace {

constexpr const char* kNamespaceKey = "VisualLisp.Namespace";

[[noreturn]] void Fail(int32_t number, const std::string& message) { throw HostError(number, message); }

[[noreturn]] void UnknownMember(const char* object, const std::string& name) {
  Fail(host_error::kNotFound, std::string(object) + " has no member " + name);
}

lisp::Point3 LispPoint(const Point3& p) { return {p[0], p[1], p[2]}; }

// A polyline's path as AutoLISP's curve functions see it.
class PathCurve : public lisp::Curve {
 public:
  explicit PathCurve(CurvePath path) : path_(std::move(path)) {}
  double Length() const override { return path_.Length(); }
  double EndParam() const override { return path_.EndParameter(); }
  lisp::Point3 PointAtDistance(double distance) const override {
    // The end point only when asked for beyond the path: a loop asks for a point at every step.
    const std::optional<Point3> point = path_.PointAtDistance(distance);
    return LispPoint(point ? *point : path_.EndPoint());
  }
  double DistanceAtParam(double param) const override {
    return path_.DistanceAtParameter(param).value_or(path_.Length());
  }
  double ParamAtDistance(double distance) const override {
    return path_.ParameterAtDistance(distance).value_or(path_.EndParameter());
  }
  lisp::Point3 StartPoint() const override { return LispPoint(path_.StartPoint()); }
  lisp::Point3 EndPoint() const override { return LispPoint(path_.EndPoint()); }

 private:
  CurvePath path_;
};

// The document's drawing as AutoLISP sees it; entity names carry the drawing's entity ids. The
// interpreters of the workers read it beside the thread that owns it, which may be changing it
// meanwhile: every read holds the drawing's lock for readers. A path is built whole when asked
// for and then belongs to the interpreter that asked.
class DrawingView : public lisp::Drawing {
 public:
  explicit DrawingView(std::shared_ptr<embedded::Drawing> drawing) : drawing_(std::move(drawing)) {}
  std::optional<lisp::EntityName> EntityByHandle(std::string_view handle) override {
    const auto reading = drawing_->ShareForReading();
    auto entity = drawing_->FindByHandle(handle);
    if (!entity) return std::nullopt;
    return lisp::EntityName{*entity};
  }
  std::shared_ptr<const lisp::Curve> CurveOf(lisp::EntityName entity) override {
    auto reading = drawing_->ShareForReading();
    auto path = drawing_->Path(static_cast<EntityId>(entity.id));
    reading.unlock();
    return path ? std::make_shared<PathCurve>(std::move(*path)) : nullptr;
  }

 private:
  std::shared_ptr<embedded::Drawing> drawing_;
};

// An interpreter of its own for a worker thread that evaluates units beside the document's.
struct WorkerInterpreter {
  explicit WorkerInterpreter(std::shared_ptr<embedded::Drawing> drawing) : view(std::move(drawing)) {}
  DrawingView view;
  lisp::Interpreter interpreter{&view};
};

// One document's AutoLISP namespace. Every object holding a value of it holds the namespace
// too, since values refer to its symbols. The workers that evaluate units in parallel come
// with the first such request and stay until the namespace goes. One request at a time uses the
// namespace, in the order they were made: a member waits in Use() until the units begun before it
// are done.
struct Namespace {
  explicit Namespace(std::shared_ptr<embedded::Drawing> shown) : drawing(std::move(shown)), view(drawing) {}
  ~Namespace() {
    pool.reset();  // the threads end before their interpreters go
  }
  std::shared_ptr<embedded::Drawing> drawing;
  DrawingView view;
  lisp::Interpreter interpreter{&view};
  std::unique_ptr<WorkerPool> pool;
  std::vector<std::unique_ptr<WorkerInterpreter>> workers;  // by worker number, made on its thread
  // The turns at the namespace, served in the order they were drawn. Begun units draw theirs on
  // the caller's thread, which goes on at once, and wait for it and pass it on the thread that
  // evaluates them: units begun one after another queue up without holding up their caller.
  class Turns {
   public:
    uint64_t Draw() {
      std::lock_guard lock(mutex_);
      return drawn_++;
    }
    void Await(uint64_t turn) {
      std::unique_lock lock(mutex_);
      passed_.wait(lock, [&] { return serving_ == turn; });
    }
    void Pass() {
      {
        std::lock_guard lock(mutex_);
        ++serving_;
      }
      passed_.notify_all();
    }

   private:
    std::mutex mutex_;
    std::condition_variable passed_;
    uint64_t drawn_ = 0, serving_ = 0;
  };
  Turns turns;

  // Holds the namespace for a member of the caller's thread.
  class Use {
   public:
    explicit Use(Namespace& space) : space_(space) { space_.turns.Await(space_.turns.Draw()); }
    ~Use() { space_.turns.Pass(); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    Namespace& space_;
  };

  WorkerPool& Pool() {
    if (!pool) {
      // Units are evaluated ahead of the document's own thread, which must not wait for them.
      pool = std::make_unique<WorkerPool>(DefaultWorkerCount(), WorkerPool::Priority::kBackground);
      workers.resize(pool->Workers());
    }
    return *pool;
  }
  // Called on the worker's own thread only.
  lisp::Interpreter& Worker(unsigned worker) {
    if (!workers[worker]) workers[worker] = std::make_unique<WorkerInterpreter>(drawing);
    return workers[worker]->interpreter;
  }
};

std::shared_ptr<Namespace> NamespaceOf(Document& document) {
  auto held = std::static_pointer_cast<Namespace>(document.Attachment(kNamespaceKey));
  if (!held) {
    held = std::make_shared<Namespace>(document.shared_drawing());
    document.SetAttachment(kNamespaceKey, held);
  }
  return held;
}

// An AutoLISP value handed out as an object: read's expression, T, a symbol, a list, ...
class ExpressionObject : public host::Automation {
 public:
  ExpressionObject(std::shared_ptr<Namespace> space, lisp::Value value)
      : space_(std::move(space)), value_(std::move(value)) {}
  const std::shared_ptr<Namespace>& Space() const { return space_; }
  const lisp::Value& Expression() const { return value_; }

  Value GetProperty(const std::string& name) override { UnknownMember("an AutoLISP value", name); }
  void PutProperty(const std::string& name, const Value&) override { UnknownMember("an AutoLISP value", name); }
  Value CallMethod(const std::string& name, std::vector<Value>&) override {
    UnknownMember("an AutoLISP value", name);
  }

 private:
  std::shared_ptr<Namespace> space_;
  lisp::Value value_;
};

Value ToHost(const std::shared_ptr<Namespace>& space, const lisp::Value& value) {
  switch (value.GetType()) {
    case lisp::Type::kNil: return Value();
    case lisp::Type::kString: return Value(std::string(value.AsString().View()));
    case lisp::Type::kInt: return Value(value.AsInt());
    case lisp::Type::kReal: return Value(value.AsReal());
    default: return Value(Value::Object(std::make_shared<ExpressionObject>(space, value)));
  }
}

lisp::Value ToLisp(const std::shared_ptr<Namespace>& space, const Value& value) {
  struct Convert {
    const std::shared_ptr<Namespace>& space;
    lisp::Value operator()(std::monostate) const { return {}; }
    lisp::Value operator()(bool b) const { return b ? space->interpreter.True() : lisp::Value(); }
    lisp::Value operator()(int16_t i) const { return lisp::Value(int32_t{i}); }
    lisp::Value operator()(int32_t i) const { return lisp::Value(i); }
    lisp::Value operator()(double d) const { return lisp::Value(d); }
    lisp::Value operator()(const std::string& s) const { return lisp::Value::Text(s); }
    lisp::Value operator()(const Value::Doubles& numbers) const {
      lisp::ListBuilder list;
      for (double d : numbers) list.Add(lisp::Value(d));
      return list.Build();
    }
    lisp::Value operator()(const Value::Array& items) const {
      lisp::ListBuilder list;
      for (const Value& item : items) list.Add(ToLisp(space, item));
      return list.Build();
    }
    lisp::Value operator()(const Value::Object& object) const {
      auto expression = std::dynamic_pointer_cast<ExpressionObject>(object);
      if (!expression) Fail(host_error::kTypeMismatch, "funcall takes no object but an AutoLISP value");
      if (expression->Space() != space) {
        Fail(host_error::kTypeMismatch, "an AutoLISP value of another document's namespace");
      }
      return expression->Expression();
    }
  };
  return std::visit(Convert{space}, value.Data());
}

// A function of the namespace; funcall calls it with the arguments converted to AutoLISP.
class FunctionObject : public host::Automation {
 public:
  FunctionObject(std::shared_ptr<Namespace> space, lisp::Value function, std::shared_ptr<FaultInjector> faults)
      : space_(std::move(space)), function_(std::move(function)), faults_(std::move(faults)) {
    Namespace::Use use(*space_);
    returns_expression_ = lisp::Eq(function_, space_->interpreter.FunctionNamed("read"));
  }
  Value GetProperty(const std::string& name) override { UnknownMember("a Visual LISP function", name); }
  void PutProperty(const std::string& name, const Value&) override {
    UnknownMember("a Visual LISP function", name);
  }
  Value CallMethod(const std::string& name, std::vector<Value>& arguments) override {
    if (name != "funcall") UnknownMember("a Visual LISP function", name);
    faults_->Check("VLFunction.funcall");
    Namespace::Use use(*space_);
    std::vector<lisp::Value> converted;
    for (const Value& argument : arguments) converted.push_back(ToLisp(space_, argument));
    lisp::Value result;
    try {
      result = space_->interpreter.Call(function_, converted);
    } catch (const lisp::LispError& error) {
      Fail(host_error::kFailed, std::string("AutoLISP error: ") + error.what());
    }
    if (returns_expression_) return Value(Value::Object(std::make_shared<ExpressionObject>(space_, result)));
    return ToHost(space_, result);
  }

 private:
  std::shared_ptr<Namespace> space_;
  lisp::Value function_;
  std::shared_ptr<FaultInjector> faults_;
  bool returns_expression_ = false;
};

class FunctionsObject : public host::Automation {
 public:
  FunctionsObject(std::shared_ptr<Namespace> space, std::shared_ptr<FaultInjector> faults)
      : space_(std::move(space)), faults_(std::move(faults)) {}
  Value GetProperty(const std::string& name) override { UnknownMember("the Visual LISP functions", name); }
  void PutProperty(const std::string& name, const Value&) override {
    UnknownMember("the Visual LISP functions", name);
  }
  // Item(name): the function that name holds now; a name without a function fails.
  Value CallMethod(const std::string& name, std::vector<Value>& arguments) override {
    if (name != "Item") UnknownMember("the Visual LISP functions", name);
    faults_->Check("VLFunctions.Item");
    if (arguments.size() != 1 || !arguments[0].IsText()) {
      Fail(host_error::kInvalidArgument, "Item takes the name of a function");
    }
    lisp::Value function = [&] {
      Namespace::Use use(*space_);
      return space_->interpreter.FunctionNamed(arguments[0].AsText());
    }();
    if (function.IsNil()) Fail(host_error::kNotFound, "no AutoLISP function " + arguments[0].AsText());
    return Value(Value::Object(std::make_shared<FunctionObject>(space_, std::move(function), faults_)));
  }

 private:
  std::shared_ptr<Namespace> space_;
  std::shared_ptr<FaultInjector> faults_;
};

// What EvaluateUnits answers for one unit: {true, value} when it completed, {false, message}
// when one of its texts failed. The pair is built by moving: a braced list would copy a unit's
// whole text once more.
Value Outcome(bool completed, Value value) {
  Value::Array pair;
  pair.reserve(2);
  pair.emplace_back(completed);
  pair.push_back(std::move(value));
  return Value(std::move(pair));
}
Value UnitCompleted(Value value) { return Outcome(true, std::move(value)); }
Value UnitFailed(std::string message) { return Outcome(false, Value(std::move(message))); }

bool IsPlain(const lisp::Value& value) {
  const lisp::Type type = value.GetType();
  return type == lisp::Type::kNil || type == lisp::Type::kString || type == lisp::Type::kInt ||
         type == lisp::Type::kReal;
}

// One unit evaluated by `in`: each text read and evaluated in turn, as read and eval through
// funcall do, each with a fresh budget; the value of the last. A value that is no plain one is
// handed out only from the namespace's own interpreter (`own`), whose symbols it may hold.
Value UnitOutcome(lisp::Interpreter& in, const Value::Array& texts, const std::shared_ptr<Namespace>& space, bool own) {
  try {
    lisp::Value result;
    for (const Value& text : texts) result = in.Evaluate(in.Read(text.AsText()));
    if (!own && !IsPlain(result)) return UnitFailed("a unit evaluated beside others gave no nil, text or number");
    return UnitCompleted(ToHost(space, result));
  } catch (const std::bad_alloc&) {
    throw;  // running out of memory ends the request, as it would end a funcall
  } catch (const lisp::LispError& error) {
    return UnitFailed(std::string("AutoLISP error: ") + error.what());
  } catch (const std::exception& error) {
    return UnitFailed(error.what());
  }
}

// The units of an EvaluateUnits or BeginUnits request (an array of arrays of texts); a malformed
// argument fails.
const Value::Array& UnitsOf(const Value& argument) {
  if (!std::holds_alternative<Value::Array>(argument.Data())) {
    Fail(host_error::kInvalidArgument, "EvaluateUnits takes an array of units");
  }
  const Value::Array& units = argument.AsArray();
  for (const Value& unit : units) {
    bool texts = std::holds_alternative<Value::Array>(unit.Data());
    for (size_t t = 0; texts && t < unit.AsArray().size(); ++t) texts = unit.AsArray()[t].IsText();
    if (!texts) Fail(host_error::kInvalidArgument, "a unit of EvaluateUnits is an array of texts");
  }
  return units;
}

// The taker of a BeginUnits request, its optional second argument: none without one; anything
// but an object fails.
std::shared_ptr<host::Automation> TakerOf(const std::vector<Value>& arguments) {
  if (arguments.size() < 2) return nullptr;
  if (arguments.size() > 2 || !arguments[1].IsObject()) {
    Fail(host_error::kInvalidArgument, "BeginUnits takes an array of units and a taker");
  }
  return arguments[1].AsObject();
}

// Hands unit `unit`'s outcome to the taker, on the thread that evaluated it; true when the
// taker took it. A taker that fails or declines leaves the outcome where it was.
bool HandedOver(host::Automation& taker, size_t unit, Value& outcome) {
  std::vector<Value> arguments{Value(static_cast<int32_t>(unit)), std::move(outcome)};
  bool taken = false;
  try {
    const Value answer = taker.CallMethod("Take", arguments);
    taken = std::holds_alternative<bool>(answer.Data()) && answer.AsBool();
  } catch (const std::exception&) {
    // Not taken: the outcome stays for the answers.
  }
  if (!taken) outcome = std::move(arguments[1]);
  return taken;
}

// The outcomes of independent units, evaluated in parallel where the machine has the threads:
// the last one by the namespace's own interpreter, the others by the workers' interpreters. With
// a taker, each outcome is offered to it as its unit completes, and one it took is left empty.
// The caller holds the namespace.
Value EvaluateUnits(const std::shared_ptr<Namespace>& space, const Value::Array& units,
                    const std::shared_ptr<host::Automation>& taker = nullptr) {
  Value::Array outcomes(units.size());
  auto evaluate = [&](size_t i, lisp::Interpreter& in, bool own) {
    outcomes[i] = UnitOutcome(in, units[i].AsArray(), space, own);
    if (taker && HandedOver(*taker, i, outcomes[i])) outcomes[i] = Value();
  };
  if (units.size() < 2 || DefaultWorkerCount() < 2) {
    for (size_t i = 0; i < units.size(); ++i) evaluate(i, space->interpreter, true);
    return Value(std::move(outcomes));
  }
  // The last unit is taken up first, so that the namespace's interpreter is not the one left
  // working at the end.
  const size_t last = units.size() - 1;
  space->Pool().ForEach(units.size(), [&](size_t k, unsigned worker) {
    const size_t i = k == 0 ? last : k - 1;
    const bool own = i == last;
    evaluate(i, own ? space->interpreter : space->Worker(worker), own);
  });
  return Value(std::move(outcomes));
}

// Tells a taker that no more outcomes come ("Done"), however the units ended; what it answers
// and whether it fails do not matter.
void OffersEnded(host::Automation* taker) noexcept {
  if (!taker) return;
  try {
    std::vector<Value> none;
    taker->CallMethod("Done", none);
  } catch (...) {
    // Nothing more is offered all the same.
  }
}

// Units begun by BeginUnits, evaluated on a thread of their own while the caller goes on; the
// member "Answers" waits for them and gives what EvaluateUnits would have, once. They take their
// turn at the namespace as they are begun and keep it until they are done.
class PendingUnitsObject : public host::Automation {
 public:
  PendingUnitsObject(std::shared_ptr<Namespace> space, Value units, std::shared_ptr<host::Automation> taker,
                     std::shared_ptr<FaultInjector> faults)
      : space_(std::move(space)), faults_(std::move(faults)) {
    const uint64_t turn = space_->turns.Draw();
    try {
      answers_ = std::async(std::launch::async, [space = space_, units = std::move(units), taker = std::move(taker),
                                                 turn]() {
        space->turns.Await(turn);
        struct End {
          Namespace& space;
          host::Automation* taker;
          ~End() {
            space.turns.Pass();
            OffersEnded(taker);
          }
        } end{*space, taker.get()};
        return EvaluateUnits(space, units.AsArray(), taker);
      });
    } catch (...) {
      // No thread to evaluate them: the turn is passed on, or those after it would wait forever.
      space_->turns.Await(turn);
      space_->turns.Pass();
      throw;
    }
  }
  Value GetProperty(const std::string& name) override { UnknownMember("begun AutoLISP units", name); }
  void PutProperty(const std::string& name, const Value&) override { UnknownMember("begun AutoLISP units", name); }
  Value CallMethod(const std::string& name, std::vector<Value>&) override {
    if (name != "Answers") UnknownMember("begun AutoLISP units", name);
    faults_->Check("VLUnits.Answers");
    if (!answers_.valid()) Fail(host_error::kFailed, "the answers of these units were given already");
    return answers_.get();
  }

 private:
  std::shared_ptr<Namespace> space_;  // before answers_: the evaluation ends before the namespace may go
  std::shared_ptr<FaultInjector> faults_;
  std::future<Value> answers_;        // waits in its destructor for an evaluation not asked for
};
class DocumentObject : public host::Automation {
 public:
  DocumentObject(std::shared_ptr<Document> document, std::shared_ptr<FaultInjector> faults)
      : document_(std::move(document)), faults_(std::move(faults)) {}
  Value GetProperty(const std::string& name) override {
    if (name != "Functions") UnknownMember("a Visual LISP document", name);
    faults_->Check("VLDocument.Functions");
    return Value(Value::Object(std::make_shared<FunctionsObject>(NamespaceOf(*document_), faults_)));
  }
  void PutProperty(const std::string& name, const Value&) override { UnknownMember("a Visual LISP document", name); }
  Value CallMethod(const std::string& name, std::vector<Value>& arguments) override {
    if (name == "EvaluateUnits") {
      faults_->Check("VLDocument.EvaluateUnits");
      if (arguments.size() != 1) Fail(host_error::kInvalidArgument, "EvaluateUnits takes an array of units");
      const Value::Array& units = UnitsOf(arguments[0]);
      std::shared_ptr<Namespace> space = NamespaceOf(*document_);
      Namespace::Use use(*space);
      return EvaluateUnits(space, units);
    }
    if (name == "BeginUnits") {
      faults_->Check("VLDocument.BeginUnits");
      if (arguments.empty()) Fail(host_error::kInvalidArgument, "BeginUnits takes an array of units");
      UnitsOf(arguments[0]);
      std::shared_ptr<host::Automation> taker = TakerOf(arguments);
      return Value(Value::Object(std::make_shared<PendingUnitsObject>(
          NamespaceOf(*document_), std::move(arguments[0]), std::move(taker), faults_)));
    }
    UnknownMember("a Visual LISP document", name);
  }

 private:
  std::shared_ptr<Document> document_;
  std::shared_ptr<FaultInjector> faults_;
};

class ApplicationObject : public host::Automation {
 public:
  explicit ApplicationObject(Application& application)
      : application_(application.shared_from_this()) {}
  // ActiveDocument: the Visual LISP document of the editor's active document.
  Value GetProperty(const std::string& name) override {
    if (name != "ActiveDocument") UnknownMember("the Visual LISP application", name);
    auto application = application_.lock();
    if (!application) Fail(host_error::kFailed, "the drawing editor is gone");
    application->Faults().Check("VLApplication.ActiveDocument");
    auto document = application->Active();
    if (!document) Fail(host_error::kNoActiveDocument, "no active document");
    std::shared_ptr<FaultInjector> faults(application, &application->Faults());
    return Value(Value::Object(std::make_shared<DocumentObject>(document, std::move(faults))));
  }
  void PutProperty(const std::string& name, const Value&) override {
    UnknownMember("the Visual LISP application", name);
  }
  Value CallMethod(const std::string& name, std::vector<Value>&) override {
    UnknownMember("the Visual LISP application", name);
  }

 private:
  std::weak_ptr<Application> application_;
};

}  // namespace

void RegisterVisualLisp(Application& application) {
  for (const char* prog_id : kVisualLispProgIds) {
    application.RegisterInterfaceObject(prog_id, [](Application& app) { return MakeVisualLispApplication(app); });
  }
}

std::shared_ptr<host::Automation> MakeVisualLispApplication(Application& application) {
  return std::make_shared<ApplicationObject>(application);
}

}  // namespace zav::embedded
