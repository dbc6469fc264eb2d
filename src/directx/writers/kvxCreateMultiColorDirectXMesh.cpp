#include "kvxCreateMultiColorDirectXMesh.h"

#include "kvxErrorCode.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxProjectorCalibrationMultiColor.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"

#include <algorithm>

namespace kvx
{
namespace
{
int const Channels = ProjectorCalibrationMultiColor::NumChannelsToCalibrate;
d3d::D3DCOLOR const ChannelColours[Channels] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
} // namespace

CreateMultiColorDirectXMesh::CreateMultiColorDirectXMesh()
{
  SetNumInputTriangleMesh(Channels);
  Allocate();
  m_WriteMainMesh = 1;
}

int CreateMultiColorDirectXMesh::Update()
{
  // Only the three channels have a colour.
  int const count = std::min(m_AllocatedCount, Channels);
  ProjectorCalibrationData const *first = count > 0 ? GetProjectorCalibrationData(0) : nullptr;
  int const orientation = first ? first->GetDisplayOrientation() : 0;
  RectilinearConnectivityTriangleMesh *meshes[Channels] = {};
  DataArray<Vector2> *textures[Channels] = {};
  int err = count > 0 ? KVX_SUCCESS : KVX_FAILURE;
  for (int c = 0; c < count && err == KVX_SUCCESS; ++c)
  {
    err = ForwardHelper(c, meshes[c], textures[c]);
  }
  if (err == KVX_SUCCESS)
  {
    err = CreateTheMesh(meshes, textures, ChannelColours, count, orientation,
                        Rectangle(0, 0, 1, 1), 3);
  }
  for (int c = 0; c < Channels; ++c)
  {
    if (meshes[c])
    {
      meshes[c]->Release();
    }
    if (textures[c])
    {
      textures[c]->Release();
    }
  }
  return err;
}
} // namespace kvx
