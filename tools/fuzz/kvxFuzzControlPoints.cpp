// Fuzz target: the control-point file, read as a new array and into an
// array of known size, then written and read back equal.
// Links: kvxCommon
#include "kvxControlPoints.h"
#include "kvxFuzzSupport.h"
#include "kvxSmartPointer.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::string const file = kvx::fuzz::WriteInput(data, size, "control.txt");
  auto known = kvx::MakeNew<kvx::ControlPoints>();
  known->SetNumx(2);
  known->SetNumy(2);
  known->Allocate();
  known->ReadFromFileWithParametersKnown(file.c_str());

  auto points = kvx::MakeNew<kvx::ControlPoints>();
  if (points->ReadFromFile(file.c_str()) != 0)
  {
    return 0;
  }
  points->IsInitialized();
  std::ostringstream os;
  points->Print(os);
  std::string const out = kvx::fuzz::File("control-out.txt");
  if (points->WriteToFile(out.c_str()) != 0)
  {
    kvx::fuzz::Fail("control points that were read cannot be written");
  }
  auto back = kvx::MakeNew<kvx::ControlPoints>();
  if (back->ReadFromFile(out.c_str()) != 0 || back->GetNumx() != points->GetNumx() ||
      back->GetNumy() != points->GetNumy())
  {
    kvx::fuzz::Fail("written control points do not read back");
  }
  return 0;
}
