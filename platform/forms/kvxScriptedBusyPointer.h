// kvx::forms::ScriptedBusyPointer keeps the pointer's number for the tests
// and shows nothing.
//
//   kvx::forms::ScriptedBusyPointer pointer;
//   EXPECT_EQ(pointer.Pointer, kvx::forms::BusyPointer::Hourglass);
#ifndef kvxScriptedBusyPointer_h
#define kvxScriptedBusyPointer_h

#include "kvxBusyPointer.h"

namespace kvx
{
namespace forms
{
class ScriptedBusyPointer : public BusyPointer
{
public:
  int GetPointer() const override { return Pointer; }
  void SetPointer(int pointer) override { Pointer = pointer; }

  int Pointer = Default;
};
} // namespace forms
} // namespace kvx

#endif
