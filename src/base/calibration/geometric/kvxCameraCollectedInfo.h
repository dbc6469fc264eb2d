// kvx::CameraCollectedInfo is what one camera collected about one projector
// during geometric calibration: the brightness and the bright region of the
// projector's solid picture, the expected spot size, the central spots and
// their extension, the measured spot grid with a confidence per spot, and a
// normalisation picture that evens out the projector's brightness over its
// bright region. A projector calibration keeps one per camera, inside a
// kvx::DataArray<CameraCollectedInfo> (which constructs and destroys them).
//
//   info.SetCompressedBrightImage(bright);
//   info.FormNormalizationImage(solidColourPicture);  // smooths it in place
//   info.InPlaceNormalizeImage(spotPicture);
//
// Not reference-counted and not copyable. Integer fields start at -1 (unset).
#ifndef kvxCameraCollectedInfo_h
#define kvxCameraCollectedInfo_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxIndent.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxVector2.h"

#include <ostream>

namespace kvx
{
class ImageContainer;

class CameraCollectedInfo
{
public:
  CameraCollectedInfo() = default;
  ~CameraCollectedInfo();

  void SetBrightAverageIntensity(int const &v) { m_BrightAverageIntensity = v; }
  int GetBrightAverageIntensity() const { return m_BrightAverageIntensity; }
  void SetExpectedSpotSizeX(int const &v) { m_ExpectedSpotSizeX = v; }
  void SetExpectedSpotSizeY(int const &v) { m_ExpectedSpotSizeY = v; }
  int GetExpectedSpotSizeX() const { return m_ExpectedSpotSizeX; }
  int GetExpectedSpotSizeY() const { return m_ExpectedSpotSizeY; }
  void SetBrightImageX(int const &v) { m_BrightImageX = v; }
  void SetBrightImageY(int const &v) { m_BrightImageY = v; }
  int GetBrightImageX() const { return m_BrightImageX; }
  int GetBrightImageY() const { return m_BrightImageY; }
  // This object owns the array from now on (freed with delete[]).
  void SetKnownCentralSpots(Vector2 *const &spots) { m_KnownCentralSpots = spots; }
  Vector2 *GetKnownCentralSpots() const { return m_KnownCentralSpots; }

  void SetCompressedBrightImage(RunLengthEncodedImage<unsigned char> *image);
  RunLengthEncodedImage<unsigned char> *GetCompressedBrightImage() const
  {
    return m_CompressedBrightImage;
  }
  void SetNormalizeImage(Data2D<float, 1> *image);
  Data2D<float, 1> *GetNormalizeImage() const { return m_NormalizeImage; }
  void SetExtendedCentralSpots(DataArray<Vector2> *spots);
  DataArray<Vector2> *GetExtendedCentralSpots() const { return m_ExtendedCentralSpots; }
  void SetGridMeasurements(DataArray<Vector2> *points);
  DataArray<Vector2> *GetGridMeasurements() const { return m_GridMeasurements; }
  void SetMeasurementConfidences(DataArray<float> *confidences);
  DataArray<float> *GetMeasurementConfidences() const { return m_MeasurementConfidences; }

  int GetNormalizeX0() const { return m_NormalizeX0; }
  int GetNormalizeX1() const { return m_NormalizeX1; }
  int GetNormalizeY0() const { return m_NormalizeY0; }
  int GetNormalizeY1() const { return m_NormalizeY1; }

  // Both: the bright image is set.
  bool IsBrightImageSet() const { return m_CompressedBrightImage != nullptr; }
  bool IsCollected() const { return m_CompressedBrightImage != nullptr; }
  // The first known central spot is not the unset point (-5, -5).
  bool AreKnownCentralSpotsCollected() const;

  // numx x numy unset points, unless the spots are already there.
  void AllocateKnownCentralSpotsIfNecessary(int const &numx, int const &numy);
  // n unset points, unless the extension is already there.
  void IfNecessaryAllocateExtendedCentralSpots(int const &n);
  // Unless both are set, both anew with n elements (points unset,
  // confidences 0); an old one of the two is released.
  void IfNecessaryAllocateMeasurementAndConfidences(int const &n);
  void CleanUpFromCentralExtension();

  // From a picture of the projector's solid colour (8-bit colour data) and
  // the bright image: the picture is smoothed and masked in place, and the
  // factors to the largest intensity over the bright image's bounding box
  // become the normalisation picture and box. BrightAverageIntensity stays.
  void FormNormalizationImage(ImageContainer *picture);
  // Multiplies a picture of the same camera by the normalisation factors;
  // pixels outside the box become black.
  void InPlaceNormalizeImage(Data2D<unsigned char, 3> *picture) const;

  void PrintSelf(std::ostream &os, Indent indent) const;

private:
  CameraCollectedInfo(CameraCollectedInfo const &) = delete;
  CameraCollectedInfo &operator=(CameraCollectedInfo const &) = delete;

  int m_BrightAverageIntensity = -1;
  RunLengthEncodedImage<unsigned char> *m_CompressedBrightImage = nullptr;
  Data2D<float, 1> *m_NormalizeImage = nullptr;
  int m_NormalizeX0 = -1;
  int m_NormalizeX1 = -1;
  int m_NormalizeY0 = -1;
  int m_NormalizeY1 = -1;
  Vector2 *m_KnownCentralSpots = nullptr;
  DataArray<Vector2> *m_ExtendedCentralSpots = nullptr;
  DataArray<Vector2> *m_GridMeasurements = nullptr;
  DataArray<float> *m_MeasurementConfidences = nullptr;
  int m_ExpectedSpotSizeX = -1;
  int m_ExpectedSpotSizeY = -1;
  int m_BrightImageX = -1;
  int m_BrightImageY = -1;
};

kvxDataTypeNameMacro(CameraCollectedInfo, "CameraCollectedInfo");
} // namespace kvx

#endif
