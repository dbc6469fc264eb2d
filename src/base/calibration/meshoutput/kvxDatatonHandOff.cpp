#include "kvxDatatonHandOff.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxCreateWarpingRepresentation.h"
#include "kvxDatatonInfo.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxIOBase.h"
#include "kvxImageWriter.h"
#include "kvxInterpolateExtraCorrespondences.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxRectilinearGrid.h"
#include "kvxRectilinearGridIntersectTriangleMesh.h"
#include "kvxRunExecutable.h"
#include "kvxSmartPointer.h"
#include "kvxSpawnThread.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <locale>
#include <sstream>
#include <unistd.h>

namespace kvx
{
namespace
{
char const *const TransferFailedText =
    "Failed to transfer quorvane mesh files to dataton production file.";

// Inputs shorter than the mesh count as unset points and undrawn triangles.
std::vector<Vector2> PaddedPoints(DataArray<Vector2> const &points, int const &n)
{
  std::vector<Vector2> out(static_cast<std::size_t>(n > 0 ? n : 0));
  for (std::size_t i = 0; i < out.size() && i < points.GetNumElements(); ++i)
  {
    out[i] = points[static_cast<unsigned>(i)];
  }
  return out;
}

SmartPointer<DataArray<unsigned char>> PaddedNegator(DataArray<unsigned char> const &negator,
                                                     int const &n)
{
  auto out = MakeNew<DataArray<unsigned char>>();
  out->SetNumElements(static_cast<unsigned>(n > 0 ? n : 0));
  out->Allocate();
  out->Fill(1);
  for (unsigned i = 0; i < out->GetNumElements() && i < negator.GetNumElements(); ++i)
  {
    (*out)[i] = negator[i];
  }
  return out;
}

DataArray<unsigned char> const &Negator(DataArray<unsigned char> const *n)
{
  static auto const none = MakeNew<DataArray<unsigned char>>();
  return n ? *n : *none;
}

DataArray<Vector2> const &Points(DataArray<Vector2> const *p)
{
  static auto const none = MakeNew<DataArray<Vector2>>();
  return p ? *p : *none;
}

bool Covered(Vector2 const &p)
{
  return p.Getx() >= 0.0f && p.Gety() >= 0.0f;
}
} // namespace

int DatatonHandOff::Error(int const &code, std::string const &text, char const *writer)
{
  std::string const message = "Quorvane Dataton Interface: " + text;
  kvxErrorMacro(<< writer << ": " << message);
  return ErrorHelper::ErrorWithCustomMessage(code, message.c_str());
}

void DatatonHandOff::CopyNames(char **names, int const &count, std::vector<std::string> &out,
                               int &outCount)
{
  out.clear();
  for (int i = 0; names && i < count; ++i)
  {
    out.emplace_back(names[i] ? names[i] : "");
  }
  outCount = names ? count : -1;
}

int DatatonHandOff::CheckNames(int const &count, int const &displays, char const *writer)
{
  if (count >= 0 && count == displays)
  {
    return KVX_SUCCESS;
  }
  return Error(KVX_DATATON_EACH_DISPLAY_SHOULD_HAVE_A_MESH,
               std::string("Each display should have a mesh warp associated ") +
                   "with it. Number of display computers is not " + "equal to number of warps.",
               writer);
}

int DatatonHandOff::EqualResolutions(Display const &display, int &width, int &height,
                                     char const *writer)
{
  int left = 0, top = 0, right = 0, bottom = 0;
  display.GetGlobalMonitorCoordinates(0, left, top, right, bottom);
  width = right - left;
  height = bottom - top;
  for (int i = 1; i < display.GetNumMonitorUsed(); ++i)
  {
    display.GetGlobalMonitorCoordinates(i, left, top, right, bottom);
    if (right - left != width || bottom - top != height)
    {
      return Error(KVX_DATATON_UNEQUAL_DISPLAY_RESOLUTIONS,
                   "All displays should have same resolution.", writer);
    }
  }
  return KVX_SUCCESS;
}

OrderedQuadrilateral DatatonHandOff::DisplayBoundary(CreateWarpingRepresentation const &writer,
                                                     int const &display, bool const &withY,
                                                     char const *writerName)
{
  TriangleMesh const &texture = *writer.GetTextureMapTriMesh();
  DataArray<Vector2> const &inputs = Points(writer.GetInputSpaceCorrespondences(display));
  DataArray<unsigned char> const &negator = Negator(writer.GetTriangleNegator(display));
  ProjectorCalibrationData const *data = writer.GetProjectorCalibrationData(display);
  Rectangle const range = data ? data->GetInputSpaceRange() : Rectangle();
  OrderedQuadrilateral const forward =
      ForwardCorners(texture, inputs, negator, Vector2(range.GetMinX(), range.GetMinY()),
                     Vector2(range.GetMaxX(), range.GetMaxY()));
  kvxMessageMacro(<< writerName << ": Boundary In Texture Using Forward Warp for Projector:"
                  << display << " " << forward.GetPoint(0) << " " << forward.GetPoint(1) << " "
                  << forward.GetPoint(2) << " " << forward.GetPoint(3));
  int const nodes = 101 * std::max(writer.GetNumInputTriangleMesh(), 1);
  OrderedQuadrilateral scanned = ScannedCorners(texture, inputs, negator, nodes, withY);
  CombineBoundaries(scanned, forward);
  return scanned;
}

int DatatonHandOff::WriteMeshes(CreateWarpingRepresentation const &writer,
                                std::vector<Rectangle> const &shares, char const *writerName,
                                std::vector<std::string> &files)
{
  files.clear();
  for (std::size_t t = 0; t < shares.size(); ++t)
  {
    int const display = static_cast<int>(t);
    Rectangle const &share = shares[t];
    auto grid = MakeNew<RectilinearGrid>();
    grid->SetOffsetx(share.GetMinX());
    grid->SetOffsety(share.GetMinY());
    grid->SetSpacex((share.GetMaxX() - share.GetMinX()) / 20.0f);
    grid->SetSpacey((share.GetMaxY() - share.GetMinY()) / 20.0f);
    grid->SetNumx(21);
    grid->SetNumy(21);
    int monitor[4] = {0, 0, 0, 0};
    writer.GetDisplay()->GetGlobalMonitorCoordinates(display, monitor[0], monitor[1], monitor[2],
                                                     monitor[3]);
    std::string const file = MeshFileName(display);
    if (int const err =
            WriteMesh(file, *writer.GetTextureMapTriMesh(),
                      Points(writer.GetInputSpaceCorrespondences(display)),
                      Negator(writer.GetTriangleNegator(display)), *grid, monitor, writerName))
    {
      return err;
    }
    files.push_back(file);
  }
  return KVX_SUCCESS;
}

std::string DatatonHandOff::SuccessMarker()
{
  return std::string(DirectoryInitializer::GetTempDirectoryName()) +
         "quorvane_dataton_java_success.txt";
}

std::string DatatonHandOff::ErrorMarker()
{
  return std::string(DirectoryInitializer::GetTempDirectoryName()) +
         "quorvane_dataton_java_error.txt";
}

void DatatonHandOff::DeleteMarkers()
{
  std::error_code ignored;
  std::filesystem::remove(SuccessMarker(), ignored);
  std::filesystem::remove(ErrorMarker(), ignored);
}

std::string DatatonHandOff::ScriptPath()
{
  return std::string(DirectoryInitializer::GetBinaryDirectoryName()) + "QuorvaneDatatonInterface";
}

std::string DatatonHandOff::MeshFileName(int const &t)
{
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + "dataton_mesh_" +
         std::to_string(t);
}

int DatatonHandOff::FindSourceFile(DatatonInfo const &info, bool const &useRecord,
                                   char const *writer, std::string &source, std::string &temporary)
{
  if (useRecord)
  {
    source = info.GetSrcFileUtf8();
  }
  else
  {
    std::vector<std::string> tokens;
    ClassInitializer::Get("DatatonSrcFile", tokens);
    if (tokens.empty())
    {
      return Error(KVX_DATATON_DID_NOT_SPECIFY_WATCHOUT_SRC_DEST_IN_INITFILE,
                   "Did not specify source watchout production file name.", writer);
    }
    source.clear();
    for (std::string const &t : tokens)
    {
      source += (source.empty() ? "" : " ") + t;
    }
  }
  std::error_code ignored;
  if (source.empty() || !std::filesystem::is_regular_file(source, ignored))
  {
    return Error(KVX_DATATON_DID_NOT_SPECIFY_WATCHOUT_SRC_DEST_IN_INITFILE,
                 "The Dataton Watchout source file that was specified does not exist.", writer);
  }
  temporary = source + ".temp";
  return KVX_SUCCESS;
}

void DatatonHandOff::ReSamplePointsOnGrid(TriangleMesh const &mesh, RectilinearGrid const &grid,
                                          Vector2 const *values, DataArray<Vector2> &out,
                                          DataArray<unsigned char> const &negator)
{
  auto mask = PaddedNegator(negator, mesh.GetNumTriangles());
  RectilinearGridIntersectTriangleMesh::Intersect(grid, mesh, *mask, values, out.GetDataPointer(),
                                                  0.05f);
}

OrderedQuadrilateral DatatonHandOff::ForwardCorners(TriangleMesh const &texture,
                                                    DataArray<Vector2> const &inputs,
                                                    DataArray<unsigned char> const &negator,
                                                    Vector2 const &low, Vector2 const &high)
{
  int const P = texture.GetNumPoints();
  std::vector<Vector2> const positions = PaddedPoints(inputs, P);
  auto inInput = MakeNew<TriangleMesh>();
  inInput->Copy(&texture);
  inInput->OverWritePoints(positions.data());
  auto grid = MakeNew<RectilinearGrid>();
  grid->SetOffsetx(low.Getx());
  grid->SetOffsety(low.Gety());
  grid->SetSpacex(high.Getx() - low.Getx());
  grid->SetSpacey(high.Gety() - low.Gety());
  grid->SetNumx(2);
  grid->SetNumy(2);
  auto corners = MakeNew<DataArray<Vector2>>();
  corners->SetNumElements(4);
  corners->Allocate();
  corners->Fill(Vector2());
  ReSamplePointsOnGrid(*inInput, *grid, texture.GetPoints(), *corners, negator);
  return OrderedQuadrilateral(corners->GetDataPointer());
}

OrderedQuadrilateral DatatonHandOff::ScannedCorners(TriangleMesh const &texture,
                                                    DataArray<Vector2> const &inputs,
                                                    DataArray<unsigned char> const &negator,
                                                    int const &nodes, bool const &withY)
{
  int const n = nodes > 1 ? nodes : 2;
  auto grid = MakeNew<RectilinearGrid>();
  grid->SetOffsetx(0.0f);
  grid->SetOffsety(0.0f);
  grid->SetSpacex(1.0f / static_cast<float>(n - 1));
  grid->SetSpacey(1.0f / static_cast<float>(n - 1));
  grid->SetNumx(n);
  grid->SetNumy(n);
  std::vector<Vector2> const positions = PaddedPoints(inputs, texture.GetNumPoints());
  auto points = MakeNew<DataArray<Vector2>>();
  points->SetNumElements(static_cast<unsigned>(n * n));
  if (points->Allocate() != 0)
  {
    return OrderedQuadrilateral();
  }
  points->Fill(Vector2());
  ReSamplePointsOnGrid(texture, *grid, positions.data(), *points, negator);
  auto at = [&](int i, int j) { return (*points)[static_cast<unsigned>(j * n + i)]; };

  // First and last covered node along a row (j fixed) or a column.
  auto scan = [&](bool row, int k, float &first, float &last)
  {
    bool found = false;
    for (int m = 0; m < n; ++m)
    {
      Vector2 const p = row ? at(m, k) : at(k, m);
      if (row && k == 0)
      {
        kvxMessageMacro(<< "Top row node " << m << ": " << p);
      }
      if (Covered(p))
      {
        float const v = row ? grid->GetPointx(m) : grid->GetPointy(m);
        first = found ? first : v;
        last = v;
        found = true;
      }
    }
    return found;
  };

  // A wall's display that does not reach an edge of the texture is scanned
  // from its own edge: the first line inward that shows it. A row of
  // displays reaches the top and the bottom; there a miss takes the edge.
  auto scanInward = [&](bool row, bool fromStart, float &first, float &last)
  {
    for (int step = 0; step < (withY ? n : 1); ++step)
    {
      if (scan(row, fromStart ? step : n - 1 - step, first, last))
      {
        return true;
      }
    }
    return false;
  };
  float topFirst = 0.0f, topLast = 1.0f;
  if (!scanInward(true, true, topFirst, topLast))
  {
    kvxErrorMacro(<< "No node of the top row shows the display: its corners take the edges");
    topFirst = 0.0f;
    topLast = 1.0f;
  }
  float bottomFirst = topFirst, bottomLast = topLast;
  if (!scanInward(true, false, bottomFirst, bottomLast))
  {
    bottomFirst = topFirst;
    bottomLast = topLast;
  }
  float leftFirst = 0.0f, leftLast = 0.0f, rightFirst = 0.0f, rightLast = 0.0f;
  if (withY)
  {
    if (!scanInward(false, true, leftFirst, leftLast))
    {
      kvxErrorMacro(<< "No node of the left column shows the display: its corners take the edges");
      leftFirst = 0.0f;
      leftLast = 1.0f;
    }
    if (!scanInward(false, false, rightFirst, rightLast))
    {
      kvxErrorMacro(<< "No node of the right column shows the display: its corners take the edges");
      rightFirst = 0.0f;
      rightLast = 1.0f;
    }
  }
  return OrderedQuadrilateral(Vector2(topFirst, leftFirst), Vector2(topLast, rightFirst),
                              Vector2(bottomFirst, leftLast), Vector2(bottomLast, rightLast));
}

void DatatonHandOff::CombineBoundaries(OrderedQuadrilateral &scanned,
                                       OrderedQuadrilateral const &forward)
{
  for (int k = 0; k < 4; ++k)
  {
    if (forward.GetPoint(k).IsInitialized())
    {
      scanned.SetPoint(k, forward.GetPoint(k));
    }
  }
}

int DatatonHandOff::CheckOverlaps(std::vector<Vector2> const &spans, float const &ratio,
                                  int const &contentSize, char const *writer)
{
  char buffer[512];
  std::snprintf(buffer, sizeof(buffer), "%s %f %s",
                "One or more display overlaps is below the minimum content overlap of ",
                static_cast<double>(ratio * static_cast<float>(contentSize)),
                " pixels. Please ensure overlaps are sufficient for content.\n");
  std::string text = buffer;
  bool small = false;
  for (std::size_t i = 0; i + 1 < spans.size(); ++i)
  {
    float const delta = spans[i].Gety() - spans[i + 1].Getx();
    if (delta < 0.0f)
    {
      kvxErrorMacro(<< "An overlap between display " << i + 1 << " and display " << i + 2
                    << "is negative.");
      return Error(KVX_DATATON_OVERLAP_IS_NEGATIVE,
                   std::string("The edge blend overlaps are incorrect. First, make sure the ") +
                       "projectors for a 1xN edge blend system are listed in order " +
                       "from left to right. Second, try another Fill Region type " +
                       "or select corners manually for a flat screen. ",
                   writer);
    }
    if (delta < ratio)
    {
      std::snprintf(buffer, sizeof(buffer), "Projectors %d and %d, Current Overlap %f pixels. \n",
                    static_cast<int>(i + 1), static_cast<int>(i + 2),
                    static_cast<double>(delta * static_cast<float>(contentSize)));
      text += buffer;
      small = true;
    }
  }
  return small ? Error(KVX_DATATON_NEED_MORE_PROJECTOR_OVERLAP, text, writer) : KVX_SUCCESS;
}

void DatatonHandOff::WriteMesh(std::ostream &os, RectilinearGrid const &grid,
                               DataArray<Vector2> const &points)
{
  int const nx = grid.GetNumx();
  int const ny = grid.GetNumy();
  double const x0 = grid.GetPointx(0);
  double const y0 = grid.GetPointy(0);
  double const dx = grid.GetLastPointx() - x0;
  double const dy = grid.GetLastPointy() - y0;
  os << "{ 1,"
     << "\n"
     << "true,"
     << "\n"
     << ny << "\n"
     << "{"
     << "\n";
  for (int r = 0; r < ny; ++r)
  {
    double const v = dy != 0.0 ? (grid.GetPointy(r) - y0) / dy : 0.0;
    os << "{"
       << "\n"
       << v << ","
       << "\n"
       << nx << "\n"
       << "{"
       << "\n";
    for (int c = 0; c < nx; ++c)
    {
      double const u = dx != 0.0 ? (grid.GetPointx(c) - x0) / dx : 0.0;
      Vector2 const &p = points[static_cast<unsigned>(r * nx + c)];
      os << "{ "
         << "\n"
         << u << ","
         << "\n";
      os << "{"
         << "\n"
         << p.Getx() << ","
         << "\n"
         << p.Gety() << ","
         << "\n"
         << "{ 0, 0 },"
         << "\n"
         << "{ 0, 0 }"
         << "\n"
         << "},"
         << "\n"
         << "{ { 0, 0 }, { 0, 0 } },"
         << "\n"
         << "{ 0,0,0,0 }"
         << "\n";
      os << "}"
         << "\n"
         << (c + 1 < nx ? ",\n" : "\n");
    }
    os << " }"
       << "\n"
       << " }"
       << "\n"
       << (r + 1 < ny ? ",\n" : "\n");
  }
  os << "}"
     << "\n"
     << "}"
     << "\n";
}

int DatatonHandOff::WriteMesh(std::string const &file, TriangleMesh const &texture,
                              DataArray<Vector2> const &inputs,
                              DataArray<unsigned char> const &negator, RectilinearGrid const &grid,
                              int const monitor[4], char const *writer)
{
  std::vector<Vector2> const positions = PaddedPoints(inputs, texture.GetNumPoints());
  auto points = MakeNew<DataArray<Vector2>>();
  points->SetNumElements(static_cast<unsigned>(grid.GetNumPoints()));
  points->Allocate();
  points->Fill(Vector2());
  ReSamplePointsOnGrid(texture, grid, positions.data(), *points, negator);
  for (int pass = 0; pass < 21; ++pass)
  {
    bool unset = false;
    for (unsigned i = 0; i < points->GetNumElements() && !unset; ++i)
    {
      unset = !(*points)[i].IsInitialized();
    }
    if (!unset)
    {
      break;
    }
    InterpolateExtraCorrespondences::DoInterpolation(grid, *points);
  }
  double const w = monitor[2] - monitor[0];
  double const h = monitor[3] - monitor[1];
  for (unsigned i = 0; i < points->GetNumElements(); ++i)
  {
    Vector2 const p = (*points)[i];
    (*points)[i] = Vector2(static_cast<float>(w != 0.0 ? (p.Getx() - monitor[0]) / w : 0.0),
                           static_cast<float>(h != 0.0 ? (p.Gety() - monitor[1]) / h : 0.0));
  }
  std::ofstream *stream = IOBase::NewReplacingStream(file);
  if (stream)
  {
    stream->imbue(std::locale::classic());
    WriteMesh(*stream, grid, *points);
  }
  if (!stream || !IOBase::FinishReplacingStream(stream))
  {
    return Error(KVX_DATATON_FAILED_TO_CREATE_AND_OPEN_MESH_FILE,
                 "Failed to create and open mesh file: " + file, writer);
  }
  return KVX_SUCCESS;
}

bool DatatonHandOff::MoveWithoutReplacing(std::string const &from, std::string const &to)
{
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
  {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS)
  {
    return false;
  }
  // A file system without the flag: a hard link fails on an existing name too.
  if (::link(from.c_str(), to.c_str()) != 0)
  {
    return false;
  }
  ::unlink(from.c_str());
  return true;
}

int DatatonHandOff::Run(std::string const &source, std::string const &temporary,
                        std::vector<std::string> const &meshFiles,
                        std::vector<std::string> const &names, char const *writer)
{
  std::vector<std::string> arguments{source, temporary};
  std::string command = ScriptPath() + " \"" + source + "\" \"" + temporary + "\"";
  for (std::size_t t = 0; t < meshFiles.size(); ++t)
  {
    arguments.push_back(meshFiles[t]);
    arguments.push_back(t < names.size() ? names[t] : std::string());
    command += " " + arguments[arguments.size() - 2] + " " + arguments.back();
  }
  kvxMessageMacro(<< command);
  std::error_code ignored;
  if (RunExecutable::Run(ScriptPath(), SpawnThread::InfiniteWait, arguments) != KVX_SUCCESS)
  {
    std::filesystem::remove(temporary, ignored);
    return Error(KVX_DATATON_SYSTEM_COMMAND_TO_JAVA_INTERFACE_FAILED, TransferFailedText, writer);
  }
  bool success = false;
  for (int poll = 0; poll < 25; ++poll)
  {
    if (std::filesystem::exists(SuccessMarker(), ignored))
    {
      success = true;
      break;
    }
    if (std::filesystem::exists(ErrorMarker(), ignored))
    {
      break;
    }
    Clock::SleepFor(200);
  }
  if (!success)
  {
    std::filesystem::remove(temporary, ignored);
    return Error(
        KVX_DATATON_SYSTEM_COMMAND_TO_JAVA_INTERFACE_FAILED,
        std::string("Could not transfer Quorvane mesh files to Dataton production file. ") +
            "Please make sure that the Dataton system uses the same number of " +
            "displays as specified in Quorvane Softmerge calibration, and that " +
            "the IP addresses or names of the displays are properly specified " +
            "in both Dataton and Quorvane Softmerge.",
        writer);
  }
  std::string backup;
  for (int n = 1; n <= 99; ++n)
  {
    backup = source + "~" + std::to_string(n);
    if (!std::filesystem::exists(backup, ignored))
    {
      break;
    }
  }
  if (!MoveWithoutReplacing(source, backup))
  {
    std::filesystem::remove(temporary, ignored);
    return Error(KVX_DATATON_SYSTEM_COMMAND_TO_JAVA_INTERFACE_FAILED,
                 std::string("Could not update dataton source production file. Please ") +
                     "delete old backups of production files, and check the name " +
                     "of your dataton production file again.",
                 writer);
  }
  if (!MoveWithoutReplacing(temporary, source))
  {
    return Error(KVX_DATATON_SYSTEM_COMMAND_TO_JAVA_INTERFACE_FAILED,
                 std::string("Could not update dataton source production file. Make sure ") +
                     "to clean old backups of production files, and check the name " +
                     "of the dataton production file again. If source file is corrupted " +
                     "retrieve backup copy in same directory. ",
                 writer);
  }
  return KVX_SUCCESS;
}

namespace
{
SmartPointer<Data2D<unsigned char, 1>> BlackPicture()
{
  auto picture = MakeNew<Data2D<unsigned char, 1>>();
  picture->SetWidth(1000);
  picture->SetHeight(1000);
  if (picture->Allocate())
  {
    return {};
  }
  picture->Zero();
  return picture;
}

int Scaled(float v)
{
  return static_cast<int>(std::lround(v * 1000.0f));
}
} // namespace

int DatatonHandOff::VisualizeBorders(char const *path, std::vector<Rectangle> const &shares)
{
  auto picture = BlackPicture();
  if (!picture)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  unsigned char const white = 255;
  for (Rectangle const &r : shares)
  {
    picture->DrawRectangle(&white, Scaled(r.GetMinX()), Scaled(r.GetMinY()), Scaled(r.GetMaxX()),
                           Scaled(r.GetMaxY()));
  }
  return ImageWriter::Write(path, picture.Get());
}

int DatatonHandOff::VisualizeWarping(char const *path, RectilinearGrid const &grid,
                                     DataArray<Vector2> const &points)
{
  int const nx = grid.GetNumx(), ny = grid.GetNumy();
  if (nx < 1 || ny < 1 || points.GetNumElements() < unsigned(nx * ny))
  {
    kvxErrorMacro(<< "Fewer mesh points than grid nodes to draw");
    return KVX_INVALID_PARAMETERS;
  }
  auto picture = BlackPicture();
  if (!picture)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  unsigned char const white = 255;
  auto line = [&](int a, int b)
  {
    Vector2 const &p = points[size_t(a)], &q = points[size_t(b)];
    picture->DrawLine(&white, Scaled(p.Getx()), Scaled(p.Gety()), Scaled(q.Getx()),
                      Scaled(q.Gety()));
  };
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      int const k = j * nx + i;
      if (i + 1 < nx)
      {
        line(k, k + 1);
      }
      if (j + 1 < ny)
      {
        line(k, k + nx);
      }
    }
  }
  return ImageWriter::Write(path, picture.Get());
}
} // namespace kvx
