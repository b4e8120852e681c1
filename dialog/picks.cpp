/*
 * Lets the user pick an object in the current drawing and reads one name from it. Each public
 * function runs the pick, then hands the object to TakeFrom, which checks its type and reads the
 * value or writes a message. Every host call runs inside a SkipAndContinue step, so a failure ends
 * that step only and the caller still gets the field's current text.
 */
#include "dialog/picks.h"

#include <memory>

#include "common/errors.h"
#include "common/skip_and_continue.h"
#include "host/shared_references.h"

namespace zav {
namespace {

std::shared_ptr<host::Utility> DocumentUtility() {
  // Call this only inside a step or value of SkipAndContinue, which absorbs the exception. Without
  // a document the pick fails here, and so does the message that would report it, so nothing is
  // written.
  if (!CurrentDocument) throw HostError(host_error::kFailed, "no document to pick from");
  return CurrentDocument->Utility();
}

// Command-line messages stand on a line of their own after the prompt.
void WriteLine(SkipAndContinue& mode, const std::string& message) {
  mode.Step([&] { DocumentUtility()->Prompt("\r\n" + message); });
}

// Runs the pick; the object, or none when the pick failed or gave nothing.
template <class Pick>
std::shared_ptr<host::Entity> PickedObject(SkipAndContinue& mode, Pick&& pick) {
  // Two kinds of nothing are folded into one null pointer: no value because the pick threw, and a
  // value that is itself a null object.
  std::optional<std::shared_ptr<host::Entity>> object = mode.Value(std::forward<Pick>(pick));
  return object ? *object : nullptr;
}

// The value read from a picked object of the wanted type; messages for a wrong type or an empty pick.
template <class Wanted, class Read>
std::string TakeFrom(SkipAndContinue& mode, const std::shared_ptr<host::Entity>& object,
                     const std::string& current_text, const char* wrong_type_message, Read&& read) {
  // Starting from the current text makes it the result on every path that reads nothing.
  std::string result = current_text;
  if (!object) {
    WriteLine(mode, kNothingPicked);
    return result;
  }
  if (auto wanted = std::dynamic_pointer_cast<Wanted>(object)) {
    // The assignment happens only after the read has returned, so a read that throws leaves the
    // current text in place, without a message.
    mode.Step([&] { result = read(*wanted); });
  } else {
    WriteLine(mode, wrong_type_message);
  }
  return result;
}

}  // namespace

std::string PickLayer(const std::string& prompt, const std::string& current_text) {
  SkipAndContinue mode;
  std::shared_ptr<host::Entity> object =
      PickedObject(mode, [&] { return DocumentUtility()->GetEntity(prompt).object; });
  // Every picked object is an Entity, so the cast cannot fail and the wrong-type message passed
  // here is not reached.
  return TakeFrom<host::Entity>(mode, object, current_text, kNothingPicked,
                                [](host::Entity& entity) { return entity.Layer(); });
}

std::string PickBlockName(const std::string& prompt, const std::string& current_text) {
  SkipAndContinue mode;
  std::shared_ptr<host::Entity> object =
      PickedObject(mode, [&] { return DocumentUtility()->GetEntity(prompt).object; });
  return TakeFrom<host::BlockReference>(mode, object, current_text, kNotABlockReference,
                                        [](host::BlockReference& reference) { return reference.Name(); });
}

std::string PickAttributeTag(const std::string& prompt, const std::string& current_text) {
  SkipAndContinue mode;
  std::shared_ptr<host::Entity> object =
      PickedObject(mode, [&] { return DocumentUtility()->GetSubEntity(prompt).object; });
  return TakeFrom<host::Attribute>(mode, object, current_text, kNotAnAttribute,
                                   [](host::Attribute& attribute) { return attribute.TagString(); });
}

}  // namespace zav
