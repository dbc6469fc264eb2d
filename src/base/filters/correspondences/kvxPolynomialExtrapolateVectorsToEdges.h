// kvx::PolynomialExtrapolateVectorsToEdges extends a correspondence grid to
// its border lines as kvx::ExtrapolateVectorsToEdges does, but takes every
// border point from the cubic polynomials of an updated
// kvx::SmoothCorrespondencesPolynomial, so the border is complete even where
// the interior has unknown nodes.
//
//   e->SetMeasurementGrid(grid); e->SetCorrespondences(points);
//   e->SetSmooth(smoother);                   // after smoother->Update()
//   e->SetFirstColumnx(...); ...; e->Update();
#ifndef kvxPolynomialExtrapolateVectorsToEdges_h
#define kvxPolynomialExtrapolateVectorsToEdges_h

#include "kvxExtrapolateVectorsToEdges.h"
#include "kvxSmoothCorrespondencesPolynomial.h"

namespace kvx
{
class PolynomialExtrapolateVectorsToEdges : public ExtrapolateVectorsToEdges
{
public:
  kvxTypeMacro(PolynomialExtrapolateVectorsToEdges, ExtrapolateVectorsToEdges);
  kvxNewMacro(PolynomialExtrapolateVectorsToEdges);

  void SetSmooth(SmoothCorrespondencesPolynomial *smooth) { SetCountedObject(m_Smooth, smooth); }
  SmoothCorrespondencesPolynomial *GetSmooth() const { return m_Smooth; }

  // Setup, the polynomial border and the mesh; without a smoother nothing
  // changes (logged).
  void Update();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  PolynomialExtrapolateVectorsToEdges() = default;
  ~PolynomialExtrapolateVectorsToEdges() override;

  void PolynomialExtrapolation();

private:
  SmoothCorrespondencesPolynomial *m_Smooth = nullptr;

  kvxNoCopyMacro(PolynomialExtrapolateVectorsToEdges);
};
} // namespace kvx

#endif
