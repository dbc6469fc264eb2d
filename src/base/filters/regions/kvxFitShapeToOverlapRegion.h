// kvx::FitShapeToOverlapRegion is the base of the fitters of a simple shape
// to the region of a camera picture that the projectors light together:
// it holds one triangle mesh per projector (points in camera pixels) and
// the overlap image the fitter paints them into.
//
//   f->SetNumMesh(3); f->Allocate();
//   f->SetTriangleMesh(0, mesh0); ...
//   f->GetOverlapImage()->SetWidth(w); ...->SetHeight(h); ...->Allocate();
//   f->Update();
#ifndef kvxFitShapeToOverlapRegion_h
#define kvxFitShapeToOverlapRegion_h

#include "kvxMonochromeImage.h"
#include "kvxObject.h"
#include "kvxTriangleMesh.h"

#include <vector>

namespace kvx
{
class FitShapeToOverlapRegion : public Object
{
public:
  kvxTypeMacro(FitShapeToOverlapRegion, Object);

  virtual void Update() = 0;

  void SetNumMesh(int const &n) { m_NumMesh = n; }
  int GetNumMesh() const { return m_NumMesh; }
  void SetOverlapImage(MonochromeImage<unsigned char> *const image)
  {
    SetCountedObject(m_OverlapImage, image);
  }
  MonochromeImage<unsigned char> *GetOverlapImage() const { return m_OverlapImage; }

  // NumMesh empty mesh slots (called once, after SetNumMesh).
  void Allocate();
  // Counted replacement of projector index's mesh; an index outside the
  // slots is logged and ignored.
  void SetTriangleMesh(int const &index, TriangleMesh *mesh);
  TriangleMesh *GetTriangleMesh(int const &index) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FitShapeToOverlapRegion();
  ~FitShapeToOverlapRegion() override;

  MonochromeImage<unsigned char> *m_OverlapImage = nullptr;
  std::vector<TriangleMesh *> m_TriangleMesh;
  bool m_Allocated = false;
  int m_NumMesh = 0;

  kvxNoCopyMacro(FitShapeToOverlapRegion);
};
} // namespace kvx

#endif
