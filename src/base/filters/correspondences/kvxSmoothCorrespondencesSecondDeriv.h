// kvx::SmoothCorrespondencesSecondDeriv smooths a correspondence grid by
// solving, per coordinate, (W + Kx + Ky) p = W q over the whole grid: W the
// diagonal of the node weights, q the measured coordinate, Kx and Ky the
// penalties D^T D of the second differences along every grid row and every
// grid column. A node of weight 0 takes no pull from its measured value and is
// filled from its neighbours; unknown nodes (-5, -5) therefore need weight 0.
// The sparse system is solved by preconditioned biconjugate gradients
// (tolerance 1e-12 on |r| / |b|, at most one iteration per node), which print
// their progress ("iter=") to the standard output.
//
// The grid needs at least 4 x 4 nodes and some positive weight; otherwise,
// or when the solution is not finite, the points are left unchanged and the
// cause is logged. Smoothers share no state and may run at the same time.
#ifndef kvxSmoothCorrespondencesSecondDeriv_h
#define kvxSmoothCorrespondencesSecondDeriv_h

#include "kvxSmoothBase.h"

namespace kvx
{
class SmoothCorrespondencesSecondDeriv : public SmoothBase
{
public:
  kvxTypeMacro(SmoothCorrespondencesSecondDeriv, SmoothBase);
  kvxNewMacro(SmoothCorrespondencesSecondDeriv);

  void Update() override;

  // The solver's tolerance mode: 1 measures |r| / |b|, the one Update uses;
  // 2 to 4 (the other norms of the method) are accepted but have no
  // behaviour of their own here. Any other mode is reported ("illegal itol
  // in linbcg") and gives false.
  static bool CheckToleranceMode(int const &mode);

protected:
  SmoothCorrespondencesSecondDeriv() = default;
  ~SmoothCorrespondencesSecondDeriv() override = default;

private:
  kvxNoCopyMacro(SmoothCorrespondencesSecondDeriv);
};
} // namespace kvx

#endif
