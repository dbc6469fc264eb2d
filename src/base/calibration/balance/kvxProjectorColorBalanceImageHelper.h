// kvx::ProjectorColorBalanceImageHelper draws one projector's colour
// balance picture: eight grey cells along the border of its region of
// interest with three pure-colour strips in the middle (or, for curved
// screens, one white area following the geometry warp), and beside it a
// label picture naming each measured cell, which it carries into the
// cameras' masks. It also finds, in the projector's monitor, the bounding
// box of a region a camera saw.
//
//   helper->SetRegion(w, h, x0, y0, x1, y1);
//   helper->SetColors(display->GetColorOrder(), 255);
//   helper->DrawRegions(firstLabel, 1);
//   display->PushBytes(monitor, ..., helper->GetColorImage()->GetDataPointer());
//   helper->AddToCameraMask(calibration, mask, camera);
#ifndef kvxProjectorColorBalanceImageHelper_h
#define kvxProjectorColorBalanceImageHelper_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxTupleArray.h"
#include "kvxVector2.h"

namespace kvx
{
class ProjectorCalibrationBase;
class ProjectorColorBalanceDisplaySelectionHelper;
class TriangleMesh;

class ProjectorColorBalanceImageHelper : public Object
{
public:
  kvxTypeMacro(ProjectorColorBalanceImageHelper, Object);
  kvxNewMacro(ProjectorColorBalanceImageHelper);

  // Min x, min y, max x, max y in monitor pixels, maxima exclusive.
  struct Box
  {
    float MinX, MinY, MaxX, MaxY;
  };

  // Pictures of width x height, zeroed, and the region (x1, y1 exclusive);
  // 0 or 89.
  int SetRegion(int const &width, int const &height, float const &x0, float const &y0,
                float const &x1, float const &y1);
  void GetRegion(float *region) const;
  // Pure channel 0, 1, 2 and grey at the intensity, in the display's order.
  void SetColors(int const &order, unsigned char const &intensity);
  unsigned char const *GetColor(int const &k) const;
  void FillRegion();
  int DrawRegions(unsigned char const &first, unsigned char const &step);
  int DrawCurvedImage(int const &p, ProjectorColorBalanceDisplaySelectionHelper *selection,
                      TriangleMesh *mesh, DataArray<Vector2> *tuv, DataArray<float> *alpha,
                      unsigned char const &label);
  // Every non-zero label mapped into the camera overwrites the mask.
  void AddToCameraMask(ProjectorCalibrationBase *calibration, Data2D<unsigned char, 1> *mask,
                       int const &camera);

  Data2D<unsigned char, 3> *GetColorImage() const { return m_ColorImage; }
  Data2D<unsigned char, 1> *GetLabelImage() const { return m_LabelImage; }

  // The bounding box in the projector's monitor of a camera-space mask,
  // sampled every tenth row and column.
  static Box FindRegionBoundingBox(ProjectorCalibrationBase *calibration, int const &camera,
                                   Data2D<unsigned char, 1> *picture);
  // The box of a bright region shrunk by `pixels`.
  static Box FindProjectorRegionBoundingBox(ProjectorCalibrationBase *calibration,
                                            int const &camera,
                                            RunLengthEncodedImage<unsigned char> *region,
                                            int const &pixels);
  // The box of the intersection of two bright regions grown by `pixels`.
  static Box FindOverlapBoundingBox(ProjectorCalibrationBase *calibration, int const &camera,
                                    RunLengthEncodedImage<unsigned char> *own,
                                    RunLengthEncodedImage<unsigned char> *neighbor,
                                    int const &pixels);

  void PrintSelf(std::ostream &os, Indent indent) const override { Object::PrintSelf(os, indent); }

protected:
  ProjectorColorBalanceImageHelper() = default;
  ~ProjectorColorBalanceImageHelper() override;
  void ReleasePictures();
  // Fills [x0, x1) x [y0, y1), clipped to the pictures.
  void FillColor(int x0, int y0, int x1, int y1, unsigned char const *colour);
  void FillLabel(int x0, int y0, int x1, int y1, unsigned char label);

  Data2D<unsigned char, 3> *m_ColorImage = nullptr;
  Data2D<unsigned char, 1> *m_LabelImage = nullptr;
  float m_Region[4] = {-43.0f, -43.0f, -43.0f, -43.0f};
  TupleArray<unsigned char, 3> *m_Colors = nullptr;

  kvxNoCopyMacro(ProjectorColorBalanceImageHelper);
};
} // namespace kvx

#endif
