// kvx::forms::BusyPointer is the screen's mouse pointer as the front end
// sees it: a number, 0 the default and 11 the hourglass (the numbers of the
// original's screen object). The Qt implementation shows the hourglass as the
// application's wait cursor; the scripted one only keeps the number.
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

class ScriptedBusyPointer : public BusyPointer
{
public:
  int GetPointer() const override { return Pointer; }
  void SetPointer(int pointer) override { Pointer = pointer; }

  int Pointer = Default;
};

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
