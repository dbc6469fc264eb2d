// kvx::FixCorrespondences is the correspondence-fixing form of
// kvx::ReMeshBase: the same fields and the same repair of a measurement mesh
// at the border of its correspondence range.
//
//   auto fix = kvx::MakeNew<kvx::FixCorrespondences>();
//   fix->SetMeasurementMesh(mesh); fix->SetCorrespondences(points);
//   fix->SetCorrRange(range); fix->Update();
#ifndef kvxFixCorrespondences_h
#define kvxFixCorrespondences_h

#include "kvxReMeshBase.h"

namespace kvx
{
class FixCorrespondences : public ReMeshBase
{
public:
  kvxTypeMacro(FixCorrespondences, ReMeshBase);
  kvxNewMacro(FixCorrespondences);

  // As ReMeshBase::Update.
  int Update() { return ReMesh(); }

protected:
  FixCorrespondences() = default;
  ~FixCorrespondences() override = default;

  kvxNoCopyMacro(FixCorrespondences);
};
} // namespace kvx

#endif
