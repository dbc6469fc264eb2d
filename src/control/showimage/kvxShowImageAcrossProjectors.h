// kvx::ShowImageAcrossProjectors shows one picture (a file, or a built-in
// grid of lines) across all projectors of the calibration display, so that
// the operator can check a calibration: when warping hardware does the
// correction, each projector gets its part of the picture unwarped;
// otherwise the picture is warped in software through the calibration mesh
// with its blend. A helper chosen by the kind of display does the warping.
//
//   auto show = kvx::MakeNew<kvx::ShowImageAcrossProjectors>();
//   show->SetDisplay(display);
//   show->SetWarpEngineManager(manager);
//   int err = show->LoadTexture(std::string("check.png"));
#ifndef kvxShowImageAcrossProjectors_h
#define kvxShowImageAcrossProjectors_h

#include "kvxData2D.h"
#include "kvxObject.h"

#include <string>

namespace kvx
{
class CreateWarpingRepresentation;
class Display;
class ShowImageHelper;
class WarpEngineManager;

class ShowImageAcrossProjectors : public Object
{
  kvxTypeMacro(ShowImageAcrossProjectors, Object);
  kvxNewMacro(ShowImageAcrossProjectors);
  kvxNoCopyMacro(ShowImageAcrossProjectors);

public:
  typedef Data2D<unsigned char, 3> Picture;

  // A new display drops the helper and chooses the representation creator
  // for its kind; the same display changes nothing.
  void SetDisplay(Display *display);
  Display *GetDisplay() const { return m_Display; }
  CreateWarpingRepresentation *GetRepresentationCreator() const { return m_RepresentationCreator; }
  void SetWarpEngineManager(WarpEngineManager *manager);
  WarpEngineManager *GetWarpEngineManager() const { return m_WarpEngineManager; }
  void SetEmulateResults(bool const &on) { m_EmulateResults = on; }
  bool GetEmulateResults() const { return m_EmulateResults; }
  void SetWireFrameMode(bool const &on) { m_WireFrameMode = on; }
  bool GetWireFrameMode() const { return m_WireFrameMode; }

  // Logged and false: no display maker's SDK shows pictures here.
  bool CanWeUseSDKToShowImages();
  // The warping boxes are all on and the graphics card overlaps their
  // signals: each monitor then shows its own part of the picture.
  bool UseOverlaps();

  // Shows the file ("ReadTheFile" 1, the default) or the yellow line grid
  // of 1920 x 1080; the reader's error, or that of the show.
  int LoadTexture(std::string const &file);
  // Shows the picture: 0, the helper's error (1 without a calibration mesh
  // when warping in software, 50 on a Direct3D display).
  int LoadTexture(Picture *picture);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ShowImageAcrossProjectors();
  ~ShowImageAcrossProjectors() override;

  void SetRepresentationCreator(CreateWarpingRepresentation *creator);
  // Makes the helper of the display's kind when there is none.
  void SetUpShowHelper();
  // False when the warping boxes correct the picture themselves.
  bool ShouldWeWarpImageBeforeDisplaying();
  int ShowTheImage(Picture *picture);
  // A new reference to the part of the picture for used monitor k (the
  // whole picture without overlaps), or null when nothing of it lies there.
  Picture *GetPortionOfImageForDisplayOnMonitor(int const &k, Picture *picture);
  int PushBytesSingleDisplay(int const &k, Picture *picture);

  Display *m_Display = nullptr;
  WarpEngineManager *m_WarpEngineManager = nullptr;
  ShowImageHelper *m_Helper = nullptr;
  CreateWarpingRepresentation *m_RepresentationCreator = nullptr;
  bool m_EmulateResults = false;
  bool m_WireFrameMode = false;
};
} // namespace kvx

#endif
