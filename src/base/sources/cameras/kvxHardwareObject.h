// kvx::HardwareObject is the base of every device the calibration drives
// (cameras, mounts, projectors, warp engines): a hardware number among its
// kind (-1 when not set; cameras of a group are 0, 1, 2 ...) and two flags.
#ifndef kvxHardwareObject_h
#define kvxHardwareObject_h

#include "kvxObject.h"

namespace kvx
{
class HardwareObject : public Object
{
public:
  kvxTypeMacro(HardwareObject, Object);
  kvxNewMacro(HardwareObject);

  void SetHardwareId(int const &id) { m_HardwareId = id; }
  int GetHardwareId() const { return m_HardwareId; }
  // Numbered from 1 for people.
  int GetUserFriendlyHardwareId() const { return m_HardwareId + 1; }
  void SetIsNullHardware(bool const &b) { m_IsNullHardware = b; }
  bool GetIsNullHardware() const { return m_IsNullHardware; }
  void SetIsInitialized(bool const &b) { m_IsInitialized = b; }
  bool GetIsInitialized() const { return m_IsInitialized; }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Object::PrintSelf(os, indent);
    os << "HardwareID : " << m_HardwareId << "\n";
    os << "IsNullHardware : " << m_IsNullHardware << "\n";
    os << "IsInitialized : " << m_IsInitialized << "\n";
  }

protected:
  HardwareObject() = default;
  ~HardwareObject() override = default;

  int m_HardwareId = -1;
  bool m_IsNullHardware = false;
  bool m_IsInitialized = false;

private:
  kvxNoCopyMacro(HardwareObject);
};
} // namespace kvx

#endif
