// kvx::FindImagePointsUsed paints, into a colour picture of a projector's
// input, the pixels whose position carried through a calibration mesh onto
// its camera correspondences falls inside a camera rectangle: those pixels
// get the marking colour, the others (with ResetImage) the fill colour.
//
//   f->GetOutput()->SetWidth(w); f->GetOutput()->SetHeight(h); f->GetOutput()->Allocate();
//   f->SetTriangleMesh(mesh); f->SetCorrespondences(cameraPoints);
//   f->SetCorrespondenceRectangle(cameraRec); f->SetResetImage(1);
//   f->Update();
#ifndef kvxFindImagePointsUsed_h
#define kvxFindImagePointsUsed_h

#include "kvxCreateImageFromMesh.h"
#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxRectangle.h"

namespace kvx
{
class FindImagePointsUsed : public CreateImageFromMesh<Data2D<unsigned char, 3>>
{
public:
  using Superclass = CreateImageFromMesh<Data2D<unsigned char, 3>>;
  char const *GetClassName() const override { return "FindImagePointsUsed"; }
  static FindImagePointsUsed *New() { return new (std::nothrow) FindImagePointsUsed; }

  void SetFillColor(unsigned char r, unsigned char g, unsigned char b);
  void SetMarkingColor(unsigned char r, unsigned char g, unsigned char b);
  void SetCorrespondenceRectangle(Rectangle const &r) { m_CorrespondenceRectangle = r; }
  Rectangle const &GetCorrespondenceRectangle() const { return m_CorrespondenceRectangle; }
  // One camera position per mesh vertex (counted).
  void SetCorrespondences(DataArray<Vector2> *points);
  DataArray<Vector2> *GetCorrespondences() const { return m_Correspondences; }

  void Update() override;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FindImagePointsUsed() = default;
  ~FindImagePointsUsed() override;

  unsigned char m_FillColor[3] = {0, 0, 0};
  unsigned char m_MarkingColor[3] = {0, 0, 0};
  Rectangle m_CorrespondenceRectangle{-43.0f, -43.0f, -43.0f, -43.0f};
  DataArray<Vector2> *m_Correspondences = nullptr;

  kvxNoCopyMacro(FindImagePointsUsed);
};
} // namespace kvx

#endif
