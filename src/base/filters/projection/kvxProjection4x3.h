// kvx::Projection4x3 is the general 3x4 projection P = [M | T]: a
// kvx::Projection with focal scale 1 and centre (0, 0), so that the pixel of X
// is (M X + T)_xy / (M X + T)_z. The 3x4 fits produce it; the decomposition
// into intrinsics K and rotation R composes it back with
// SetGeneralizedRotationFromIntrinsicAndRotation.
#ifndef kvxProjection4x3_h
#define kvxProjection4x3_h

#include "kvxProjection.h"

namespace kvx
{
class Projection4x3 : public Projection
{
public:
  kvxTypeMacro(Projection4x3, Projection);
  kvxNewMacro(Projection4x3);

  // M = K R and M^-1 = R^T K^-1 (K upper triangular, inverted on a copy);
  // both new matrices are held. K and R are not changed; a missing one is
  // logged and changes nothing.
  void SetGeneralizedRotationFromIntrinsicAndRotation(Matrix3x3 *k, Matrix3x3 *r);

protected:
  Projection4x3()
  {
    m_FocalScale = 1.0;
    m_CenterX = 0.0;
    m_CenterY = 0.0;
  }
  ~Projection4x3() override = default;

private:
  kvxNoCopyMacro(Projection4x3);
};
} // namespace kvx

#endif
