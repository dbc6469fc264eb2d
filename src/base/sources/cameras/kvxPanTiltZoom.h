// kvx::PanTiltZoom is the interface of a movable camera mount. Every camera
// is one, so it can aim itself or hand aiming to another mount (SetPTZ), to
// which each operation is then passed on. Without one the operations answer
// KVX_UNSUPPORTED_FUNCTION_CALL and the limits are the wide ±999999.
#ifndef kvxPanTiltZoom_h
#define kvxPanTiltZoom_h

#include "kvxErrorCode.h"
#include "kvxHardwareObject.h"

namespace kvx
{
class SerialPortCommunication;

// A mount's position report; a reader sets all four to -1 before filling.
struct PTZParms
{
  int Values[4] = {-1, -1, -1, -1};
};

class PanTiltZoom : public HardwareObject
{
public:
  kvxTypeMacro(PanTiltZoom, HardwareObject);
  kvxNewMacro(PanTiltZoom);

  void SetPTZ(PanTiltZoom *const ptz) { SetCountedObject(m_PTZ, ptz); }
  PanTiltZoom *GetPTZ() const { return m_PTZ; }

  virtual int Initialize() { return m_PTZ ? m_PTZ->Initialize() : KVX_UNSUPPORTED_FUNCTION_CALL; }
  virtual int Initialize(SerialPortCommunication *port)
  {
    return m_PTZ ? m_PTZ->Initialize(port) : KVX_UNSUPPORTED_FUNCTION_CALL;
  }
  virtual int Calibrate() { return m_PTZ ? m_PTZ->Calibrate() : KVX_UNSUPPORTED_FUNCTION_CALL; }
  virtual int CheckAlive() { return m_PTZ ? m_PTZ->CheckAlive() : KVX_UNSUPPORTED_FUNCTION_CALL; }
  virtual int PositionCamera(int pan, int tilt, int zoom)
  {
    return m_PTZ ? m_PTZ->PositionCamera(pan, tilt, zoom) : KVX_UNSUPPORTED_FUNCTION_CALL;
  }
  virtual int GetPosition(PTZParms *parms)
  {
    return m_PTZ ? m_PTZ->GetPosition(parms) : KVX_UNSUPPORTED_FUNCTION_CALL;
  }
  virtual int GetTiltMinimum() { return m_PTZ ? m_PTZ->GetTiltMinimum() : -999999; }
  virtual int GetTiltMaximum() { return m_PTZ ? m_PTZ->GetTiltMaximum() : 999999; }
  virtual int GetPanMinimum() { return m_PTZ ? m_PTZ->GetPanMinimum() : -999999; }
  virtual int GetPanMaximum() { return m_PTZ ? m_PTZ->GetPanMaximum() : 999999; }
  virtual float GetPanResolution() { return m_PTZ ? m_PTZ->GetPanResolution() : 999999.0f; }
  virtual float GetTiltResolution() { return m_PTZ ? m_PTZ->GetTiltResolution() : 999999.0f; }
  virtual bool GetWaitsForCompletion() { return m_PTZ ? m_PTZ->GetWaitsForCompletion() : false; }

  // The object lines only.
  void PrintSelf(std::ostream &os, Indent indent) const override { Object::PrintSelf(os, indent); }

protected:
  PanTiltZoom() = default;
  ~PanTiltZoom() override { ReleaseCountedObject(m_PTZ); }

  PanTiltZoom *m_PTZ = nullptr;

private:
  kvxNoCopyMacro(PanTiltZoom);
};
} // namespace kvx

#endif
