// kvx::FindGridFromImage finds, in one camera picture of a projector showing
// a grid of spots, the camera position of every spot and writes them in the
// projector's own grid order: candidate spots, the most spot-like of them,
// their ordering into a grid, the removal of doubtful edge spots, and the
// output corrected for the display orientation. It also fits the five-spot
// partial pattern that tells the orientation, and handles back cameras
// (no bright average intensity: a fixed low threshold and a spot rectangle).
//
//   finder->SetDetectAllSpots(numx, numy, orientation, false);
//   finder->SetBrightImage(bright); finder->SetBrightAverageIntensity(avg); ...
//   int err = finder->FindGrid(picture, n, n, n, out, projector, camera);
//   finder->CleanUp();
//
// With DiagnosticPicturesInBackground the grid's diagnostic picture is drawn
// on a copy and written by a thread of its own, one picture after another in
// the order FindGrid made them, while the caller goes on;
// WaitForDiagnosticPictures (and the finder's end) waits until they are on
// disk, then gives up the block kept for the next grid picture.
#ifndef kvxFindGridFromImage_h
#define kvxFindGridFromImage_h

#include "kvxConnectedRegion.h"
#include "kvxData2D.h"
#include "kvxObject.h"
#include "kvxRectangle.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxSetGet.h"
#include "kvxStack.h"
#include "kvxVector2.h"

namespace kvx
{
class DetectGridRPTV;

class FindGridFromImage : public Object
{
public:
  kvxTypeMacro(FindGridFromImage, Object);
  kvxNewMacro(FindGridFromImage);

  // A grid cell holding a spot that was found but is not trusted.
  static constexpr int IgnoredEdgeSpot = -11;

  void SetDisplayOrientationToUse(int const &v) { m_DisplayOrientationToUse = v; }
  int GetDisplayOrientationToUse() const { return m_DisplayOrientationToUse; }
  void SetColorChannelUsed(int const &v) { m_ColorChannelUsed = v; }
  int GetColorChannelUsed() const { return m_ColorChannelUsed; }
  void SetBrightColorChannelUsed(int const &v) { m_BrightColorChannelUsed = v; }
  int GetBrightColorChannelUsed() const { return m_BrightColorChannelUsed; }
  void SetLowIntensityThresholdMultiplier(float const &v) { m_LowIntensityThresholdMultiplier = v; }
  void SetOverrideLowIntensityThresholdMultiplier(float const &v)
  {
    m_OverrideLowIntensityThresholdMultiplier = v;
  }
  void SetIgnoreEdgeSpots(int const &v) { m_IgnoreEdgeSpots = v; }
  void SetExpectedPixelX(int const &v) { m_ExpectedPixelX = v; }
  void SetExpectedPixelY(int const &v) { m_ExpectedPixelY = v; }
  void SetDesiredSpotSpacing(float const &v) { m_DesiredSpotSpacing = v; }
  void SetStepX(int const &v) { m_StepX = v; }
  void SetStepY(int const &v) { m_StepY = v; }
  void SetTryReallyHardToGetAllSpots(bool const &v) { m_TryReallyHardToGetAllSpots = v; }
  bool GetTryReallyHardToGetAllSpots() const { return m_TryReallyHardToGetAllSpots; }
  void SetDiagnosticPicturesInBackground(bool const &v) { m_DiagnosticPicturesInBackground = v; }
  bool GetDiagnosticPicturesInBackground() const { return m_DiagnosticPicturesInBackground; }
  // Returns when every diagnostic picture given to the background so far,
  // by any finder, is written.
  static void WaitForDiagnosticPictures();
  // While held, the pictures given to the background wait to be written
  // (but for a few), so that writing them does not slow what comes next.
  static void HoldDiagnosticPictures(bool const &held);
  void SetSpuriousSpotsUnlikely(bool const &v) { m_SpuriousSpotsUnlikely = v; }
  void SetLowSizeFractionalThreshold(float const &v) { m_LowSizeFractionalThreshold = v; }
  void SetHighSizeFractionalThreshold(float const &v) { m_HighSizeFractionalThreshold = v; }
  void SetGridDetectorMaxAngleThreshold(float const &v) { m_GridDetectorMaxAngleThreshold = v; }
  void SetSpotLocationRange(Rectangle const &r) { m_SpotLocationRange = r; }
  Rectangle const &GetSpotLocationRange() const { return m_SpotLocationRange; }
  // Below 0 the back-camera variant is used.
  void SetBrightAverageIntensity(int const &v) { m_BrightAverageIntensity = v; }
  // The back-camera variant's fixed threshold (R + G + B).
  void SetLowIntensityThreshold(int const &v) { m_LowIntensityThreshold = v; }
  void SetBrightImage(RunLengthEncodedImage<unsigned char> *b)
  {
    SetCountedObject(m_BrightImage, b);
  }
  RunLengthEncodedImage<unsigned char> *GetBrightImage() const { return m_BrightImage; }
  void SetGridDetector(DetectGridRPTV *d);
  DetectGridRPTV *GetGridDetector() const { return m_GridDetector; }

  // A new grid detector for a numx x numy grid (numx and numy swapped for
  // orientations whose x and y run along the camera's y and x), or, for the
  // partial pattern, an unconfigured one. Run CleanUp between two grids.
  void SetDetectAllSpots(int const &numx, int const &numy, int const &orientation,
                         bool const &partialPattern);

  // 0, a candidate-detection code, 9 too many spots, 10 too few, 11 no grid.
  // out has room for numx x numy points; only the cells found are written.
  // projectorNum and cameraNum name the diagnostic picture.
  int FindGrid(Data2D<unsigned char, 3> *image, unsigned const &minimum, unsigned const &expected,
               unsigned const &maximum, Vector2 *out, int const &projectorNum,
               int const &cameraNum);

  // Gives up the grid detector and the bright image; clears PartialPattern.
  void CleanUp();

  static int CheckForGettingGoodNumberOfSpots(unsigned const &found, unsigned const &expected,
                                              unsigned const &minimum, unsigned const &maximum);
  // Score of the five regions five[] as a 3 + 2 partial pattern (smaller is
  // better); chosen gets the order found (first row, then second row);
  // flipped tells on which side of the first row the second lies. Returns
  // early (with a score above bound) when it cannot beat bound.
  static float BestFitFiver(Stack<ConnectedRegion> const *regions, int const *five, int *chosen,
                            float const &bound, bool &flipped);
  // A new stack of the regions inside the range; with count >= 1 and at
  // least count of them, only the count largest, largest first.
  static Stack<ConnectedRegion> *SelectBackCameraSpots(Stack<ConnectedRegion> *regions,
                                                       Rectangle &range, int const &count);

  static void WriteDebugImages1(Data2D<unsigned char, 3> const *image,
                                Stack<ConnectedRegion> const *regions, int const &maxSize);
  static void WriteDebugImages2(Data2D<unsigned char, 3> const *image,
                                DetectGridRPTV const *detector, int const &projectorNum,
                                int const &cameraNum);
  static void WriteDebugImages3(Data2D<unsigned char, 3> const *image, Vector2 const *five);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FindGridFromImage() = default;
  ~FindGridFromImage() override;

  int FindBackCameraGrid(Data2D<unsigned char, 3> *image, unsigned const &minimum,
                         unsigned const &expected, unsigned const &maximum, Vector2 *out);
  int TryToFitPartialPattern(Stack<ConnectedRegion> const *regions, float const &pitch,
                             Vector2 *out);
  // Pass A: an edge spot clearly smaller than its inner neighbour is marked.
  void WorkExtraHardOnEdgeSpots(DetectGridRPTV *detector, Stack<ConnectedRegion> const &regions);
  // Pass B: a spot without a found neighbour along a grid direction is marked.
  void WorkExtraHardOnEdgeSpotsB(DetectGridRPTV *detector, Stack<ConnectedRegion> const &regions);

private:
  // The expected spot pitch in camera pixels.
  float GetPitch() const;

  int m_DisplayOrientationToUse = 8;
  bool m_PartialPattern = false;
  DetectGridRPTV *m_GridDetector = nullptr;
  RunLengthEncodedImage<unsigned char> *m_BrightImage = nullptr;
  float m_LowIntensityThresholdMultiplier = -1.0f;
  float m_OverrideLowIntensityThresholdMultiplier = -1.0f;
  int m_IgnoreEdgeSpots = -1;
  int m_BrightAverageIntensity = -1;
  bool m_SpuriousSpotsUnlikely = false;
  bool m_TryReallyHardToGetAllSpots = false;
  bool m_DiagnosticPicturesInBackground = false;
  bool m_QueuedDiagnosticPictures = false;
  float m_LowSizeFractionalThreshold = -1.0f;
  float m_HighSizeFractionalThreshold = -1.0f;
  float m_GridDetectorMaxAngleThreshold = -1.0f;
  int m_StepX = -1;
  int m_StepY = -1;
  int m_ExpectedPixelX = -1;
  int m_ExpectedPixelY = -1;
  float m_DesiredSpotSpacing = -1.0f;
  int m_ColorChannelUsed = -1;
  int m_BrightColorChannelUsed = -1;
  Rectangle m_SpotLocationRange;
  // Left unset by the design; a defined start for the back-camera variant.
  int m_LowIntensityThreshold = -1;

  kvxNoCopyMacro(FindGridFromImage);
};
} // namespace kvx

#endif
