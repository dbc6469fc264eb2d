#include "kvxEllipsoidParameters.h"

#include "kvxClassInitializer.h"

namespace kvx
{
void EllipsoidParameters::ClassInitialize()
{
  ClassInitializer::Get("EllipsoidXAxisRadius", m_XAxisRadius, 0.0, 0.0, 1e8);
  ClassInitializer::Get("EllipsoidYAxisRadius", m_YAxisRadius, 0.0, 0.0, 1e8);
  ClassInitializer::Get("EllipsoidZAxisRadius", m_ZAxisRadius, 0.0, 0.0, 1e8);
}
} // namespace kvx
