// kvx::TestDisplayData turns a display into a closed test rig: the display
// gets a fixed set of fake monitors (four, one under the other on the
// desktop), and what they would throw on a screen is composed into one
// picture through a known affine distortion per monitor (shifts, a slight
// shear on the first and last), which the screen-capture camera
// photographs. A test display derives from its display class and from this
// class and forwards its operations:
//
//   MyDisplay() { ConstructorInit(this); }
//   int Initialize() { ...; InitializeFakeMonitors(); }
//   int Clear() { PrepareClear(m_ShowInitialLineImage); show(GetAllOutputBytes()); }
//   int PushBytes(x0, y0, x1, y1, p) { PreparePushBytes(x0, y0, x1, y1, p); ... }
#ifndef kvxTestDisplayData_h
#define kvxTestDisplayData_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxImageTransform.h"
#include "kvxIndent.h"
#include "kvxRectangle.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxVector2.h"

#include <ostream>

namespace kvx
{
class Display;
class RectilinearGrid;
class TriangleMesh;

class TestDisplayData
{
public:
  using Picture = Data2D<unsigned char, 3>;
  using Transform = ImageTransform<Picture>;

  TestDisplayData();
  ~TestDisplayData();
  TestDisplayData(TestDisplayData const &) = delete;
  TestDisplayData &operator=(TestDisplayData const &) = delete;

  // The default layout numbers.
  void InitNumbers();
  // Remembers the display and points the screen-capture camera at it.
  void ConstructorInit(Display *display);
  // Lays the fake monitors out on the display and makes their transforms.
  void InitializeFakeMonitors();
  void InitDisplayDistortions();
  // Pattern 0: every monitor's output goes black (inputs stay). Otherwise
  // every monitor shows a framed checkerboard.
  void PrepareClear(int const &pattern);
  // Carries the part of the desktop picture that falls on each monitor into
  // that monitor's input and output.
  void PreparePushBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1,
                        unsigned const &y1, void *data);
  // A new picture (the caller releases it): every monitor's output added
  // byte by byte, modulo 256.
  Picture *GetAllOutputBytes() const;
  // Warps a grid of lines through the static mesh onto the desktop.
  void ShowDefaultImage();
  static void UninitializeMesh();

  int GetMinX(int const &i) const { return (i / m_Columns) * m_InputWidth; }
  int GetMinY(int const &i) const { return (i % m_Columns) * m_InputHeight; }
  int GetXOffset(int const &i) const { return (i % m_Columns) * m_XSpacing; }
  int GetYOffset(int const &i) const { return (i / m_Columns) * m_YSpacing; }
  int GetNumberOfMonitors() const { return m_Count; }
  int GetInputWidth() const { return m_InputWidth; }
  int GetInputHeight() const { return m_InputHeight; }
  int GetXSpacing() const { return m_XSpacing; }
  int GetYSpacing() const { return m_YSpacing; }
  Transform *GetTransform(int const &i) const
  {
    return m_Transforms && i >= 0 && i < m_Count ? m_Transforms[i] : nullptr;
  }

  void PrintSelf(std::ostream &os, Indent indent) const;

  static void TestBigRec(RunLengthEncodedImage<unsigned char> const *, Rectangle const &) {}
  static void TestProjCalBright(int const &, int const &, int const &) {}
  // Self-tests against the known distortions; the differences are logged.
  static void TestCorrespondences(DataArray<Vector2> **points, int const &number);
  static void TestProjCalCorrespondences(int const &monitor, int const &dx, int const &dy,
                                         DataArray<Vector2> &points, RectilinearGrid const &grid,
                                         DataArray<float> const &weights);

  // The instance constructed last.
  static TestDisplayData *TestSelf;
  // Set by the test-display warping writer.
  static TriangleMesh *m_CalibrationMesh;
  static DataArray<Vector2> *m_Tuv;
  static DataArray<float> *m_Alpha;
  static Rectangle m_OutputSpaceRec;

private:
  void ReleaseTransforms();

  Transform **m_Transforms = nullptr;
  int m_Count = 4;
  int m_InputWidth = 260;
  int m_InputHeight = 110;
  int m_XSpacing = 180;
  int m_YSpacing = 200;
  int m_Margin = 4;
  int m_Columns = 4;
  Display *m_Display = nullptr;
  // The transforms' count when they were made (the numbers may change).
  int m_TransformCount = 0;
};
} // namespace kvx

#endif
