// kvx::forms::BusyPointer is the screen's mouse pointer as the front end
// sees it: a number, 0 the default and 11 the hourglass (the numbers of the
// original's screen object). QtBusyPointer shows the hourglass as the
// application's wait cursor; ScriptedBusyPointer only keeps the number.
//
//   if (pointer.GetPointer() != kvx::forms::BusyPointer::Hourglass)
//     pointer.SetPointer(kvx::forms::BusyPointer::Hourglass);
#ifndef kvxBusyPointer_h
#define kvxBusyPointer_h

namespace kvx
{
namespace forms
{
class BusyPointer
{
public:
  static constexpr int Default = 0;
  static constexpr int Arrow = 1;
  static constexpr int Hourglass = 11;

  virtual ~BusyPointer() = default;
  virtual int GetPointer() const = 0;
  virtual void SetPointer(int pointer) = 0;
};
} // namespace forms
} // namespace kvx

#endif
