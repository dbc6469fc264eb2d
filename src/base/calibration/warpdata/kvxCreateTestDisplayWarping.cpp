#include "kvxCreateTestDisplayWarping.h"

#include "kvxTestDisplayData.h"
#include "kvxTriangleMesh.h"

namespace kvx
{
int CreateTestDisplayWarping::Update()
{
  int numPoints = 0;
  int numTriangles = 0;
  FindNumElements(numPoints, numTriangles);
  // The old mesh goes first: the test displays hold no reference of their own.
  TestDisplayData::UninitializeMesh();
  return CreateTriangleMesh(TestDisplayData::m_CalibrationMesh, TestDisplayData::m_Alpha,
                            TestDisplayData::m_Tuv, numTriangles, numPoints);
}
} // namespace kvx
