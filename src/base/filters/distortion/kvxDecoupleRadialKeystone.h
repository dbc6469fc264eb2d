// kvx::DecoupleRadialKeystone separates the two distortions through which a
// camera sees a projected grid of spots: the keystone (perspective) of the
// projector and the camera's view, and the radial distortion of the camera
// lens. It alternately fits a four-point keystone warp to the corners of the
// measured grid and a radial polynomial r = k1 R + k2 R^3 + k3 R^5 to the
// measured radii r against the radii R of an ideal grid seen through that
// keystone, until the radial coefficients settle. Calibration control
// measures the camera's lens with it:
//
//   auto d = kvx::MakeNew<kvx::DecoupleRadialKeystone>();
//   d->SetImageSizeX(width); d->SetImageSizeY(height);
//   d->SetGridWidth(11); d->SetGridHeight(9);
//   d->SetImagePoints(spots);           // row by row, GridWidth per row
//   if (d->Update() == 0) lens = d->GetRadialWarp();
//
// The radial model and the point being corrected are kept in static members,
// so one decoupling runs at a time in a process; a second one started while
// the first runs fails with 80 (KVX_THREAD_NOT_FINISHED).
#ifndef kvxDecoupleRadialKeystone_h
#define kvxDecoupleRadialKeystone_h

#include "kvxColorImage.h"
#include "kvxDataArray.h"
#include "kvxFindKeystoneParameters.h"
#include "kvxKeystoneWarp.h"
#include "kvxObject.h"
#include "kvxPointGridSource.h"
#include "kvxRadialLensWarp.h"
#include "kvxVector2.h"

namespace kvx
{
class DecoupleRadialKeystone : public Object
{
public:
  kvxTypeMacro(DecoupleRadialKeystone, Object);
  kvxNewMacro(DecoupleRadialKeystone);

  using ResultPictureSource = PointGridSource<ColorImage<unsigned char>>;

  void SetImagePoints(DataArray<Vector2> *const p) { SetCountedObject(m_ImagePoints, p); }
  DataArray<Vector2> *GetImagePoints() const { return m_ImagePoints; }
  void SetImageSizeX(int const &x) { m_ImageSizeX = x; }
  int GetImageSizeX() const { return m_ImageSizeX; }
  void SetImageSizeY(int const &y) { m_ImageSizeY = y; }
  int GetImageSizeY() const { return m_ImageSizeY; }
  void SetGridWidth(int const &w) { m_GridWidth = w; }
  int GetGridWidth() const { return m_GridWidth; }
  void SetGridHeight(int const &h) { m_GridHeight = h; }
  int GetGridHeight() const { return m_GridHeight; }
  void SetMaxIterations(int const &n) { m_MaxIterations = n; }
  int GetMaxIterations() const { return m_MaxIterations; }
  void SetTolerance(float const &t) { m_Tolerance = t; }
  float GetTolerance() const { return m_Tolerance; }

  RadialLensWarp *GetRadialWarp() const { return m_RadialWarp; }
  KeystoneWarp *GetKeystoneWarp() const { return m_KeystoneWarp; }
  // The picture of the measured points and of every pass's corrections.
  ResultPictureSource *GetResultPicture() const { return m_ResultPicture; }

  // 0 when the coefficients settled, 1 when MaxIterations passes did not
  // suffice (the warp keeps the last pass); 149 for missing or inconsistent
  // inputs or a radial fit without a linear term; 80 while another
  // decoupling runs.
  int Update();

  // Adds the corrected, keystone-free grid to the result picture and writes
  // it; the format follows the file name's extension. 0 or an error code.
  int ShowResults(char const *fileName);

  // R (K[0] + R^2 (K[1] + R^2 K[2])) - ZERODIST: zero at the undistorted
  // radius of the distorted radius ZERODIST.
  static double warpFunc(double R);

protected:
  DecoupleRadialKeystone();
  ~DecoupleRadialKeystone() override;

  int EstimateKeystone();
  int GetRadialParameters();
  static void CopyImagePoints(DataArray<Vector2> const *from, DataArray<Vector2> *to);

  // The static model is claimed for the whole of Update and ShowResults;
  // false when another decoupling holds it.
  static bool ClaimStaticModel();
  static void ReleaseStaticModel();

  static int const m_NumRadialParams = 3;
  static float K[3];
  static double ZERODIST;

private:
  kvxNoCopyMacro(DecoupleRadialKeystone);

  // The decoupling proper, with the static members claimed.
  int Decouple();
  // Fits the keystone to the grid's corner spots and replaces every point by
  // its keystone-free position (the image centre plus its plane point).
  void RemoveKeystone(DataArray<Vector2> *points);
  // Every measured point with the lens distortion of K removed, into `to`.
  void CorrectRadially(DataArray<Vector2> *to) const;
  Vector2 ImageCentre() const;
  int CheckInputs() const;

  DataArray<Vector2> *m_ImagePoints = nullptr;
  DataArray<Vector2> *m_WorkPoints = nullptr;
  RadialLensWarp *m_RadialWarp = nullptr;
  KeystoneWarp *m_KeystoneWarp = nullptr;
  FindKeystoneParameters *m_KeystoneFinder = nullptr;
  int m_ImageSizeX = -1;
  int m_ImageSizeY = -1;
  int m_GridWidth = -1;
  int m_GridHeight = -1;
  ResultPictureSource *m_ResultPicture = nullptr;
  int m_MaxIterations = 50;
  float m_Tolerance = 0.001f;
};
} // namespace kvx

#endif
