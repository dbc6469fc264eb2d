// kvx::ProjectorBlendRanges holds what edge blending knows of one
// projector's extent: its texture-space (input) and output-space rectangles
// with their blend sides, and the multipliers that scale texture-space
// distances before they are compared with output-space ones.
#ifndef kvxProjectorBlendRanges_h
#define kvxProjectorBlendRanges_h

#include "kvxBlendSideRange.h"

namespace kvx
{
class ProjectorBlendRanges
{
public:
  BlendSideRange &GetInputSpace() { return m_InputSpace; }
  BlendSideRange const &GetInputSpace() const { return m_InputSpace; }
  BlendSideRange &GetOutputSpace() { return m_OutputSpace; }
  BlendSideRange const &GetOutputSpace() const { return m_OutputSpace; }
  void SetInputSpaceMultiplier(float const &x, float const &y)
  {
    m_MultiplierX = x;
    m_MultiplierY = y;
  }
  float GetInputSpaceMultiplierX() const { return m_MultiplierX; }
  float GetInputSpaceMultiplierY() const { return m_MultiplierY; }

private:
  BlendSideRange m_InputSpace;
  BlendSideRange m_OutputSpace;
  float m_MultiplierX = 1.0f;
  float m_MultiplierY = 1.0f;
};
} // namespace kvx

#endif
