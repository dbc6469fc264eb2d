// kvx::forms::QtBusyPointer shows the hourglass as the Qt application's wait
// cursor (an override cursor, given back when the pointer changes or the
// object goes); without a Qt application it only keeps the number.
//
//   kvx::forms::QtBusyPointer pointer;
//   pointer.SetPointer(kvx::forms::BusyPointer::Hourglass);
#ifndef kvxQtBusyPointer_h
#define kvxQtBusyPointer_h

#include "kvxBusyPointer.h"

namespace kvx
{
namespace forms
{
class QtBusyPointer : public BusyPointer
{
public:
  ~QtBusyPointer() override;
  int GetPointer() const override { return m_Pointer; }
  void SetPointer(int pointer) override;

private:
  int m_Pointer = Default;
  bool m_Overridden = false;
};
} // namespace forms
} // namespace kvx

#endif
