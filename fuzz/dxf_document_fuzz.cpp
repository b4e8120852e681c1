// The DXF document reader: any bytes are read or refused with a DxfError; a document read and
// written without a change gives back the bytes read; every group can be viewed, its handle
// looked up and its texts decoded.
#include "dxf/document.h"
#include "dxf/dxf_error.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zav;
  const std::string_view bytes = fuzz::Text(data, size);
  try {
    const dxf::Document document = dxf::Document::Parse(bytes, "fuzz.dxf");
    fuzz::Check(document.Bytes() == bytes, "a document written unchanged gives the bytes read");
    dxf::GroupView view;
    for (dxf::GroupIndex group = 0; group < document.GroupCount(); ++group) {
      document.View(group, view);
      fuzz::Check(view.Type() == document.TypeOf(group), "a group's type is the same viewed or not");
      if (auto handle = document.HandleOf(group)) (void)document.FindByHandle(*handle);
      for (dxf::TagIndex tag = 0; tag < view.size(); ++tag) (void)document.Encoding().Decode(view.Value(tag));
    }
  } catch (const dxf::DxfError&) {
    // Refused with a message: what unsound input gets.
  }
  return 0;
}
