#include "kvxCreateChromiumMesh.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxDisplay.h"
#include "kvxErrorHelper.h"
#include "kvxNetworkDisplay.h"
#include "kvxProjectorTextureBoundaries.h"
#include "kvxRemoteComputers.h"
#include "kvxRemoteDisplayInterface.h"
#include "kvxRunExecutable.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace kvx
{
std::vector<std::pair<std::string, int>> CreateChromiumMesh::m_processHandles;

namespace
{
char const *const DataFileName = "QuorvaneCrData";
char const *const MeshFileName = "QuorvaneCrMesh";
char const *const ConfigurationName = "new_calib.conf";
char const *const RemoteFolder = "C:\\Program Files\\Quorvane Display\\HKT\\";
// Each cluster computer gets this long to have its configuration written.
constexpr unsigned long ScriptTimePerCluster = 10000;
// The remote screen type of a connector that shows a secondary display.
constexpr int SecondaryDisplayScreen = 2;

std::string Slashes(std::string text)
{
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

std::wstring Wide(std::string const &text)
{
  return std::wstring(text.begin(), text.end());
}

int Failure(int code, std::string const &text)
{
  return kvxCustomErrorMacro(code, text);
}

std::string Quad(OrderedQuadrilateral const &q)
{
  std::ostringstream os;
  for (int k = 0; k < 4; ++k)
  {
    os << q.GetPoint(k) << " ";
  }
  return os.str();
}
} // namespace

CreateChromiumMesh::CreateChromiumMesh()
{
  m_WriteBinary = 0;
}

int CreateChromiumMesh::GetLocalOutputFileNameBase(char *const name)
{
  std::snprintf(name, OutputFileNameSize, "%s%s",
                DirectoryInitializer::GetInformationDirectoryName(), MeshFileName);
  return 0;
}

int CreateChromiumMesh::GetRemoteFileName(char *name)
{
  std::snprintf(name, OutputFileNameSize, "%s%s", RemoteFolder, MeshFileName);
  return 0;
}

std::string CreateChromiumMesh::Quote(char const *text)
{
  if (!text)
  {
    return "";
  }
  std::string quoted = text;
  if (quoted.empty() || quoted.front() != '"')
  {
    quoted.insert(quoted.begin(), '"');
  }
  if (quoted.size() < 2 || quoted.back() != '"')
  {
    quoted += '"';
  }
  return quoted;
}

std::string CreateChromiumMesh::GetInitParam(char const *key, char const *def,
                                             char const *separator)
{
  std::vector<std::string> words;
  ClassInitializer::Get(key, words);
  if (words.empty())
  {
    return def;
  }
  std::string joined = words[0];
  for (size_t i = 1; i < words.size(); ++i)
  {
    joined += separator;
    joined += words[i];
  }
  return joined;
}

std::string CreateChromiumMesh::GetChromiumBasePath()
{
  return GetInitParam("ChromiumBasePath", "C:\\cr-1.9\\", " ");
}

std::string CreateChromiumMesh::GetPythonBasePath()
{
  return GetInitParam("PythonBasePath", "C:\\Python25\\", " ");
}

std::string CreateChromiumMesh::GetFormattedInformationDirectoryName()
{
  return Slashes(DirectoryInitializer::GetInformationDirectoryName());
}

std::string CreateChromiumMesh::GetFormattedBinaryDirectoryName()
{
  return Slashes(DirectoryInitializer::GetBinaryDirectoryName());
}

std::string CreateChromiumMesh::GetFormattedCRDirectoryName()
{
  return Slashes(GetChromiumBasePath());
}

std::string CreateChromiumMesh::GetFormattedUserAppDirectoryName()
{
  return Slashes(GetInitParam("ChromiumUserAppPath", "C:\\cr-1.9\\bin\\WIN_NT\\", " "));
}

bool CreateChromiumMesh::StartCRAfterCalibration()
{
  bool start = false;
  ClassInitializer::Get("ChromiumStartAfterCalibration", start, false, false, true);
  return start;
}

std::string CreateChromiumMesh::ClusterMeshName(int i, int clusters)
{
  char name[OutputFileNameSize];
  if (clusters == 1)
  {
    GetLocalOutputFileNameBase(name);
  }
  else
  {
    GetNumberedLocalOutputFileName(name, i, 0);
  }
  return name;
}

int CreateChromiumMesh::Update()
{
  if (int const r = CreateDirectXMesh::Update())
  {
    return r;
  }
  if (int const r = WriteClusterDescription())
  {
    return r;
  }
  if (int const r = TransformToChromiumMesh())
  {
    return r;
  }
  if (int const r = GenerateMothershipScript())
  {
    return r;
  }
  return RestartChromiumProcesses();
}

int CreateChromiumMesh::WriteClusterDescription()
{
  std::string const path =
      std::string(DirectoryInitializer::GetInformationDirectoryName()) + DataFileName;
  std::ofstream out(path, std::ios::trunc);
  if (!out)
  {
    kvxErrorMacro(<< "Could not write " << path);
    return KVX_FAILURE;
  }
  int const n = std::max(m_NumInputTriangleMesh, 0);
  ProjectorTextureBoundaries bounds(this);
  std::vector<OrderedQuadrilateral> texture(static_cast<size_t>(n));
  std::vector<OrderedQuadrilateral> projector(static_cast<size_t>(n));
  bounds.GetProjectorBoundariesInTextureSpace(n, texture.data());
  for (int j = 0; j < n; ++j)
  {
    kvxMessageMacro(<< "BOUNDS in TEXTURE SPACE [" << j << "]: " << Quad(texture[size_t(j)]));
  }
  for (int j = 0; j < n; ++j)
  {
    bounds.GetProjectorSpaceTextureBoundary(j, texture[size_t(j)], projector[size_t(j)]);
    kvxMessageMacro(<< "BOUNDS of TEXTURE in PROJECTOR SPACE [" << j
                    << "]: " << Quad(projector[size_t(j)]));
  }
  int width = 0, height = 0;
  bounds.GetTotalTextureResolution(n, texture.data(), projector.data(), width, height);
  kvxMessageMacro(<< "TOTAL TEXTURE RESOLUTION: " << width << " " << height);
  out << width << " " << height << " ";

  auto *network = dynamic_cast<NetworkDisplay *>(m_Display);
  bool const useNetwork = network && NetworkDisplay::GetUseNetworkDisplay();
  RemoteComputers *computers = network ? network->GetRemoteComputers() : nullptr;
  RemoteDisplayInterface *connector = computers ? computers->GetRemoteDisplayConnector() : nullptr;
  int const clusters = m_Display ? int(m_Display->GetNumClusterMonitor()) : 0;
  int p = 0;
  for (int i = 0; i < clusters; ++i)
  {
    int const used = m_Display->GetNumMonitorUsedInCluster(i);
    std::string const host =
        useNetwork && network->GetClusterHostName(i) ? network->GetClusterHostName(i) : "localhost";
    int left = 0, top = 0, right = 0, bottom = 0;
    m_Display->GetGlobalMonitorCoordinates(p, left, top, right, bottom);
    int const firstLeft = left, firstTop = top;
    kvxMessageMacro(<< "ChromiumMesh : Offset(" << firstLeft << "," << firstTop << ")");
    for (int m = p; m < p + used; ++m)
    {
      int l, t, r, b;
      m_Display->GetGlobalMonitorCoordinates(m, l, t, r, b);
      kvxMessageMacro(<< "Global Monitor Coordinates " << m << ": " << l << " " << t << " " << r
                      << " " << b);
      left = std::min(left, l);
      top = std::min(top, t);
      right = std::max(right, r);
      bottom = std::max(bottom, b);
    }
    int offset = 0;
    if (useNetwork && connector && int(connector->GetRemoteScreenType()) == SecondaryDisplayScreen)
    {
      int x = 0, y = 0, w = 0, h = 0;
      if (connector->GetRemoteDisplayWindowBounds(host.c_str(), x, y, w, h) == 0)
      {
        offset = x;
      }
      else
      {
        ClassInitializer::Get("ChromiumDisplayOffsetX", offset, 0, -1920, 1920);
        kvxWarningMacro(<< "Using ClassInitializer for Window Offset!");
      }
      kvxMessageMacro(<< "Window Offset ( Secondary Display ) : " << offset);
    }
    out << host << " " << right - left << " " << bottom - top << " " << firstLeft << " " << firstTop
        << " " << offset << " ";
    if (p < n)
    {
      Rectangle const t = ProjectorTextureBoundaries::GetBoundingBox(texture[size_t(p)]);
      Rectangle const q = ProjectorTextureBoundaries::GetBoundingBox(projector[size_t(p)]);
      auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
      out << unit(t.GetMinX()) << " " << unit(t.GetMinY()) << " " << unit(t.GetMaxX()) << " "
          << unit(t.GetMaxY()) << " ";
      out << std::max(q.GetMinX(), float(left) - 0.5f) << " "
          << std::max(q.GetMinY(), float(top) - 0.5f) << " " << std::min(q.GetMaxX(), float(right))
          << " " << std::min(q.GetMaxY(), float(bottom)) << " ";
    }
    out << "\n";
    p += used;
  }
  out.close();
  if (!out)
  {
    kvxErrorMacro(<< "Could not write " << path);
    return KVX_FAILURE;
  }
  return KVX_SUCCESS;
}

int CreateChromiumMesh::TransformToChromiumMesh()
{
  int const clusters = m_Display ? int(m_Display->GetNumClusterMonitor()) : 0;
  for (int i = 0; i < clusters; ++i)
  {
    std::string const name = ClusterMeshName(i, clusters);
    std::error_code error;
    std::filesystem::copy_file(name, name + ".BAK",
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error)
    {
      return Failure(KVX_UNABLE_TO_COPY_FILE, "Failed to backup DX mesh file '" + name + "'.");
    }
  }
  std::string application;
  ClassInitializer::Get("ChromiumUserApp", application, "city.exe");
  std::string const folder = GetInitParam("ChromiumUserAppPath", "C:/cr-1.9/bin/WIN_NT/", " ");
  std::string host;
  ClassInitializer::Get("ChromiumMothershipHost", host, "localhost");
  kvxMessageMacro(<< "CHROMIUM USER PATH = '" << folder << "'");
  // Every argument is its own vector element: no quotes are needed to keep
  // blanks together.
  std::vector<std::string> const arguments = {GetFormattedInformationDirectoryName(),
                                              GetFormattedInformationDirectoryName(),
                                              folder + application,
                                              GetFormattedUserAppDirectoryName(),
                                              GetFormattedBinaryDirectoryName(),
                                              GetFormattedCRDirectoryName(),
                                              host};
  return RunExecutable::Run(std::string(DirectoryInitializer::GetBinaryDirectoryName()) +
                                "CrScriptGen",
                            ScriptTimePerCluster * unsigned(std::max(clusters, 1)), arguments);
}

int CreateChromiumMesh::GenerateMothershipScript()
{
  std::string const info = DirectoryInitializer::GetInformationDirectoryName();
  std::string const source = info + ConfigurationName;
  std::string const destination =
      Slashes(GetChromiumBasePath() + "mothership\\configs\\" + ConfigurationName);
  int result = KVX_SUCCESS;
  std::error_code error;
  std::filesystem::copy_file(source, destination, std::filesystem::copy_options::overwrite_existing,
                             error);
  if (error)
  {
    result = Failure(KVX_UNABLE_TO_COPY_FILE,
                     "Failed to copy '" + source + "' to '" + destination + "'.");
  }
  std::string const templateFile = info + "FullAccessFileTemplate";
  struct stat templateStat;
  if (::stat(templateFile.c_str(), &templateStat) != 0 || !S_ISREG(templateStat.st_mode))
  {
    return Failure(KVX_UNABLE_TO_COPY_FILE,
                   "Failed to open template file '" + templateFile + "' for permissions.");
  }
  // The installed copy takes the template's access bits.
  if (::chmod(destination.c_str(), templateStat.st_mode & 07777) != 0)
  {
    return Failure(KVX_UNABLE_TO_COPY_FILE,
                   "Failed to set the permissions for file '" + destination + "'.");
  }
  return result;
}

int CreateChromiumMesh::KillOldProcesses()
{
  auto *network = dynamic_cast<NetworkDisplay *>(m_Display);
  RemoteComputers *computers = network ? network->GetRemoteComputers() : nullptr;
  RemoteDisplayInterface *connector = computers ? computers->GetRemoteDisplayConnector() : nullptr;
  int result = KVX_SUCCESS;
  if (!network)
  {
    result = Failure(KVX_CHROMIUM_FAILED_TO_CREATE_WARP,
                     "Failed to kill old chromium processes: did not find any remote displays.");
  }
  else if (!connector)
  {
    result = Failure(
        KVX_CHROMIUM_FAILED_TO_CREATE_WARP,
        "Failed to kill old chromium processes: could not find remote connection interface.");
  }
  else
  {
    for (auto const &[host, handle] : m_processHandles)
    {
      bool killed = false;
      if (connector->KillExecution(host.c_str(), handle, killed) != 0)
      {
        result = Failure(KVX_CHROMIUM_FAILED_TO_KILL_PROCESS,
                         "Failed to kill old chromium process '" + std::to_string(handle) +
                             "' on host '" + host + "'.");
        break;
      }
    }
  }
  m_processHandles.clear();
  return result;
}

int CreateChromiumMesh::RestartChromiumProcesses()
{
  if (int const r = KillOldProcesses())
  {
    return r;
  }
  if (!StartCRAfterCalibration())
  {
    return KVX_SUCCESS;
  }
  std::string host;
  ClassInitializer::Get("ChromiumMothershipHost", host, "");
  std::string const base = GetChromiumBasePath();
  std::string const info = DirectoryInitializer::GetInformationDirectoryName();
  std::string const configuration = info + ConfigurationName;
  std::string const mothership = GetPythonBasePath() + "python.exe";
  std::string const mothershipArguments = configuration + " NO_AUTO_START";
  std::string const mothershipFolder = base + "mothership\\configs\\";
  std::string const crserver = base + "bin\\WIN_NT\\crserver.exe";
  std::string const crappfaker = base + "bin\\WIN_NT\\crappfaker.exe";
  std::string crserverArguments;

  auto *network = dynamic_cast<NetworkDisplay *>(m_Display);
  if (!network)
  {
    return Failure(KVX_CHROMIUM_FAILED_TO_CREATE_WARP,
                   "Failed to start chromium processes: did not find any remote displays.");
  }
  int const clusters = int(network->GetNumClusterMonitor());
  if (clusters == 0)
  {
    return KVX_SUCCESS;
  }
  RemoteComputers *computers = network->GetRemoteComputers();
  int const count = computers ? computers->GetNumComputer() : 0;
  char remote[OutputFileNameSize];
  GetRemoteFileName(remote);
  int kept = KVX_SUCCESS;
  bool first = true;
  RemoteDisplayInterface *connector = nullptr;
  for (int i = 0; i < count; ++i)
  {
    std::string const a =
        computers->GetNthComputerAddress(i) ? computers->GetNthComputerAddress(i) : "";
    connector = computers->GetRemoteDisplayConnector();
    if (!connector)
    {
      kept = Failure(KVX_CHROMIUM_FAILED_TO_CREATE_WARP,
                     "Failed to start chromium processes: could not find remote connection "
                     "interface to '" +
                         a + "'.");
      continue;
    }
    if (first)
    {
      first = false;
      // A name this short cannot be a host of the cluster: the first computer serves.
      if (host.size() < 7)
      {
        host = a;
      }
      if (!connector->IsDNSAddressTheLocalComputer(host.c_str()))
      {
        if (connector->UploadFileToRemoteComputer(host.c_str(), configuration.c_str(),
                                                  configuration.c_str()) != 0)
        {
          return Failure(KVX_CHROMIUM_FAILED_TO_START_MOTHERSHIP,
                         "Failed to upload mothership configuration '" + configuration + "' to '" +
                             configuration + "' on host '" + host + "'.");
        }
        kvxMessageMacro(<< "Uplodaed Mothership Config Script to '" << configuration
                        << "' on host '" << host << "'");
      }
      int handle = 0;
      if (connector->StartExecutableOnRemoteMachine(host.c_str(), Wide(mothership).c_str(),
                                                    Wide(mothershipArguments).c_str(),
                                                    Wide(mothershipFolder).c_str(), handle) != 0)
      {
        return Failure(KVX_CHROMIUM_FAILED_TO_START_MOTHERSHIP,
                       "Failed to start mothership process '" + mothership + "' on host '" + host +
                           "'.");
      }
      m_processHandles.emplace_back(host, handle);
      crserverArguments = " -mothership " + host + ":" + std::to_string(MothershipPort);
      Clock::SleepFor(StartPause);
    }
    std::string const mesh = ClusterMeshName(i, clusters);
    if (connector->UploadMeshToRemoteComputer(a.c_str(), mesh.c_str(), remote) != 0)
    {
      return Failure(KVX_CHROMIUM_FAILED_TO_CREATE_WARP, "Failed to upload mesh file '" + mesh +
                                                             "' to '" + remote + "' on host '" + a +
                                                             "'.");
    }
    int handle = 0;
    if (connector->StartExecutableOnRemoteMachine(a.c_str(), Wide(crserver).c_str(),
                                                  Wide(crserverArguments).c_str(),
                                                  Wide(base).c_str(), handle) != 0)
    {
      return Failure(KVX_CHROMIUM_FAILED_TO_START_CRSERVER,
                     "Failed to start crserver process '" + crserver + "' on host '" + a + "'.");
    }
    m_processHandles.emplace_back(a, handle);
  }
  if (kept || !connector)
  {
    return kept ? kept : KVX_SUCCESS;
  }
  Clock::SleepFor(StartPause);
  int handle = 0;
  if (connector->StartExecutableOnRemoteMachine(host.c_str(), Wide(crappfaker).c_str(), L"",
                                                Wide(base).c_str(), handle) != 0)
  {
    return Failure(KVX_CHROMIUM_FAILED_TO_START_CRAPPFAKER, "Failed to start crappfaker process '" +
                                                                crappfaker + "' on host '" + host +
                                                                "'.");
  }
  m_processHandles.emplace_back(host, handle);
  return KVX_SUCCESS;
}

int CreateChromiumMesh::GetTextureMapSpaceBoundingBox(int const &first, int const &last,
                                                      Rectangle &box) const
{
  if (!m_TextureMapTriMesh)
  {
    return KVX_FAILURE;
  }
  bool found = false;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int p = std::max(first, 0); p < std::min(last, m_NumInputTriangleMesh); ++p)
  {
    int used = 0, triangles = 0;
    std::vector<int> const numbers = FindNewAssignmentsOfPointsUsedByTriangles(p, used, triangles);
    for (size_t j = 0; j < numbers.size(); ++j)
    {
      if (numbers[j] < 0)
      {
        continue;
      }
      Vector2 const &t = m_TextureMapTriMesh->GetPoint(static_cast<int>(j));
      minX = found ? std::min(minX, t.Getx()) : t.Getx();
      minY = found ? std::min(minY, t.Gety()) : t.Gety();
      maxX = found ? std::max(maxX, t.Getx()) : t.Getx();
      maxY = found ? std::max(maxY, t.Gety()) : t.Gety();
      found = true;
    }
  }
  if (!found)
  {
    return KVX_FAILURE;
  }
  box = Rectangle(minX, minY, maxX, maxY);
  return KVX_SUCCESS;
}

void CreateChromiumMesh::Clamp(Rectangle &box, float const &left, float const &right,
                               float const &top, float const &bottom)
{
  box.SetMinX(std::max(box.GetMinX(), left));
  box.SetMaxX(std::min(box.GetMaxX(), right));
  box.SetMinY(std::max(box.GetMinY(), top));
  box.SetMaxY(std::min(box.GetMaxY(), bottom));
}

int CreateChromiumMesh::ScaleOffsetMesh(d3d::Mesh *mesh, Rectangle const &box)
{
  void *data = nullptr;
  if (!mesh || mesh->GetFVF() != D3DFVF_CUSTOMVERTEX ||
      d3d::Failed(mesh->LockVertexBuffer(0, &data)))
  {
    kvxErrorMacro(<< "Cannot rescale the texture coordinates of the mesh");
    return KVX_FAILURE;
  }
  float const width = box.GetMaxX() - box.GetMinX();
  float const height = box.GetMaxY() - box.GetMinY();
  auto *v = static_cast<CUSTOMVERTEX *>(data);
  for (std::uint32_t i = 0; i < mesh->GetNumVertices(); ++i)
  {
    v[i].u = box.GetMinX() + v[i].u * width;
    v[i].v = box.GetMinY() + v[i].v * height;
  }
  mesh->UnlockVertexBuffer();
  return KVX_SUCCESS;
}
} // namespace kvx
