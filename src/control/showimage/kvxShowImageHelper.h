// kvx::ShowImageHelper is the base of the ways a picture reaches the
// calibration display when it is shown across all projectors: each kind of
// display gets its own helper. A show runs BeginShow, then either one
// ShowWholeImage or one ShowImageOnMonitor per used monitor, then EndShow;
// with emulation on, what is shown is also handed to the camera/projector
// emulator. The base shows nothing (50 for both show operations).
//
//   helper->SetDisplay(display);
//   if (int err = helper->BeginShow()) return err;
//   err = helper->GetShowsWholeImage() ? helper->ShowWholeImage(picture)
//                                      : helper->ShowImageOnMonitor(k, picture);
//   helper->EndShow();
#ifndef kvxShowImageHelper_h
#define kvxShowImageHelper_h

#include "kvxData2D.h"
#include "kvxDisplay.h"
#include "kvxObject.h"

namespace kvx
{
class ShowImageHelper : public Object
{
  kvxTypeMacro(ShowImageHelper, Object);
  kvxNoCopyMacro(ShowImageHelper);

public:
  typedef Data2D<unsigned char, 3> Picture;

  // Starts the emulator when emulating; 0.
  virtual int BeginShow();
  // Writes the emulator's pictures when emulating; 0.
  virtual int EndShow();
  // The picture over the whole display; 50 here.
  virtual int ShowWholeImage(Picture *picture);
  // The picture on used monitor k; 50 here.
  virtual int ShowImageOnMonitor(int const &k, Picture *picture);

  void SetWireFrameMode(bool const &on) { m_WireFrameMode = on; }
  bool GetWireFrameMode() const { return m_WireFrameMode; }
  bool GetShowsWholeImage() const { return m_ShowsWholeImage; }
  void SetEmulateResults(bool const &on) { m_EmulateResults = on; }
  bool GetEmulateResults() const { return m_EmulateResults; }
  kvxSetObjectMacro(Display, Display);
  kvxGetObjectMacro(Display, Display);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ShowImageHelper() = default;
  ~ShowImageHelper() override;

  bool m_WireFrameMode = false;
  bool m_ShowsWholeImage = false;
  bool m_EmulateResults = false;
  Display *m_Display = nullptr;
};
} // namespace kvx

#endif
