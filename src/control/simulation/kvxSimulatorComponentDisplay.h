// kvx::SimulatorComponentDisplay is one monitor of the simulated display: it
// shows nothing, but keeps what the calibration draws on it as the picture
// of its optical object, which the simulator hands to its modelled
// projector. Every push is also written to "DisplayedImage<n>.tif" in the
// temporary directory, n counting the pushes of the whole process.
//
//   auto c = kvx::MakeNew<kvx::SimulatorComponentDisplay>();
//   c->GetOpticalObject()->m_Width = 1024; c->GetOpticalObject()->m_Height = 768;
//   c->PushBytes(0, 0, 1024, 768, pixels); // picture set, flag raised
#ifndef kvxSimulatorComponentDisplay_h
#define kvxSimulatorComponentDisplay_h

#include "kvxComponentDisplay.h"
#include "kvxSimulatorOpticalObject.h"

namespace kvx
{
class SimulatorComponentDisplay : public ComponentDisplay
{
  kvxTypeMacro(SimulatorComponentDisplay, ComponentDisplay);
  kvxNewMacro(SimulatorComponentDisplay);
  kvxNoCopyMacro(SimulatorComponentDisplay);

public:
  // The picture is dropped; the flag tells whether there was one.
  int Clear() override;
  void DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
                unsigned char const *const color) override;
  // Only logged.
  int DrawText(wchar_t *text, int const &x, int const &y, unsigned char *const color,
               int const &size) override;
  // The block of (x1 - x0) x (y1 - y0) pixels at (x0, y0); a part outside
  // the picture is cut off (with a warning).
  int PushBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1, unsigned const &y1,
                void *pixels) override;
  // Nothing can be read back: 1.
  int PullBytes(unsigned const &, unsigned const &, unsigned const &, unsigned const &,
                void *) override
  {
    return KVX_FAILURE;
  }

  SimulatorOpticalObject *GetOpticalObject() const { return m_OpticalObject; }
  // Counted replacement.
  void SetOpticalObject(SimulatorOpticalObject *object)
  {
    SetCountedObject(m_OpticalObject, object);
  }

  // How many pushes the process has written so far (the next file number).
  static int GetNumPushes();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  SimulatorComponentDisplay();
  ~SimulatorComponentDisplay() override;

  // A black picture of the object's size when it has none; false (logged)
  // when none can be made.
  bool MakePicture();

  SimulatorOpticalObject *m_OpticalObject = nullptr;
};
} // namespace kvx

#endif
