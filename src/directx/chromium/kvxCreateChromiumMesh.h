// kvx::CreateChromiumMesh prepares a display cluster that renders through the
// Chromium cluster renderer: it writes one text .x mesh per cluster computer
// ("QuorvaneCrMesh", numbered when there are several), the cluster
// description "QuorvaneCrData" (total texture size, then per cluster its
// host, monitor rectangle, window offset and texture and projector boxes),
// runs <bin>/CrScriptGen to turn them into the mothership configuration
// "new_calib.conf", installs that under the Chromium folder and, when
// "ChromiumStartAfterCalibration" is set, restarts the mothership, a crserver
// on every cluster computer and crappfaker through the display's connectors.
// Processes it started are remembered for the whole process and stopped by
// the next run.
//
//   auto writer = kvx::MakeNew<kvx::CreateChromiumMesh>();
//   writer->DuplicateInputs(main);
//   if (int err = writer->Update()) return err;
#ifndef kvxCreateChromiumMesh_h
#define kvxCreateChromiumMesh_h

#include "kvxCreateDirectXMesh.h"
#include "kvxRectangle.h"

#include <string>
#include <utility>
#include <vector>

namespace kvx
{
class NetworkDisplay;

class CreateChromiumMesh : public CreateDirectXMesh
{
public:
  kvxTypeMacro(CreateChromiumMesh, CreateDirectXMesh);
  kvxNewMacro(CreateChromiumMesh);

  int Update() override;
  using CreateDirectXMesh::GetLocalOutputFileNameBase;
  // Information directory + "QuorvaneCrMesh".
  int GetLocalOutputFileNameBase(char *const name) override;
  using CreateWarpingRepresentation::GetRemoteFileName;
  // Where every cluster computer keeps its mesh.
  int GetRemoteFileName(char *name);

  // (host, process handle) of every Chromium process started in this process.
  static std::vector<std::pair<std::string, int>> const &GetProcessHandles()
  {
    return m_processHandles;
  }

  // Double quotes around a text unless it has them already; "" for null.
  static std::string Quote(char const *text);
  // The words of `key` joined by `separator`, or `def` without words.
  static std::string GetInitParam(char const *key, char const *def, char const *separator);

  // The port the crservers reach the mothership on.
  static constexpr int MothershipPort = 10000;
  // Pause that lets the mothership, then the crservers come up.
  static constexpr int StartPause = 4000;

protected:
  CreateChromiumMesh();
  ~CreateChromiumMesh() override = default;

  int TransformToChromiumMesh();
  int GenerateMothershipScript();
  int RestartChromiumProcesses();
  int KillOldProcesses();
  int WriteClusterDescription();

  static std::string GetChromiumBasePath();
  static std::string GetPythonBasePath();
  static std::string GetFormattedInformationDirectoryName();
  static std::string GetFormattedBinaryDirectoryName();
  static std::string GetFormattedCRDirectoryName();
  static std::string GetFormattedUserAppDirectoryName();
  static bool StartCRAfterCalibration();
  // The mesh file of cluster i of `clusters`.
  std::string ClusterMeshName(int i, int clusters);

  // The bounding box of the texture-mesh points that the triangles drawn by
  // projectors first to last - 1 use; 0, or 1 (box untouched) when they use
  // none.
  int GetTextureMapSpaceBoundingBox(int const &first, int const &last, Rectangle &box) const;
  // Limits `box` to [left, right] x [top, bottom].
  static void Clamp(Rectangle &box, float const &left, float const &right, float const &top,
                    float const &bottom);
  // Maps every vertex's texture coordinates from the unit square into `box`
  // (u' = left + u (right - left), v' likewise); 0, or 1 for a mesh without
  // the writers' vertex format or whose vertices cannot be locked.
  static int ScaleOffsetMesh(d3d::Mesh *mesh, Rectangle const &box);

  static std::vector<std::pair<std::string, int>> m_processHandles;

  kvxNoCopyMacro(CreateChromiumMesh);
};
} // namespace kvx

#endif
