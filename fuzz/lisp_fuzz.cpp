// The AutoLISP reader and evaluator under a budget: the input is up to eight texts split at NUL
// bytes, each read and evaluated in one namespace (what one defines the next sees) over a small
// drawing with two polylines. Every text ends with a value or a LispError, within the budget.
#include "fuzz/fuzz_check.h"
#include "lisp/testing/fake_drawing.h"
#include "lisp/interpreter.h"
#include "lisp/lisp_error.h"
#include "lisp/printer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zav;
  const std::string_view input = fuzz::Text(data, size);
  lisp::FakeDrawing drawing;
  drawing.AddPolyline("A1", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  drawing.AddPolyline("B2", {{0, 0, 0}, {10, 0, 1}, {10, 10, 0}}, false);
  drawing.AddOtherEntity("C3");
  // A smaller budget than a run's keeps each input fast; the depth limit is the one a run has
  // to live with only on its own stack, so here it is kept well inside a sanitizer's frames.
  lisp::Interpreter interpreter(&drawing, lisp::Limits{.max_steps = 200'000, .max_depth = 200});
  std::size_t start = 0;
  for (int text = 0; text < 8 && start <= input.size(); ++text) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    try {
      const lisp::Value value = interpreter.Evaluate(interpreter.Read(input.substr(start, end - start)));
      (void)lisp::Print(value, 200);
    } catch (const lisp::LispError&) {
      // An AutoLISP error: what a faulty program gets.
    }
    start = end + 1;
  }
  return 0;
}
