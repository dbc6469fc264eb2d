// Diagnostics of kvx::CreateSpatialConnectivityFromGeometry: pictures of the
// projector descriptors, their neighbour relations and cardinal directions,
// and log lines of neighbour chains.
#include "kvxCreateSpatialConnectivityFromGeometry.h"

#include "kvxConnectivityUtility.h"
#include "kvxDirectoryInitializer.h"
#include "kvxImageWriter.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxSmartPointer.h"
#include "kvxSpatialConnectivity.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

namespace kvx
{
namespace
{
using DebugImage = CreateSpatialConnectivityFromGeometry::DebugImage;
using Context = CreateSpatialConnectivityFromGeometry::DebugImageContext;

bool IsDefined(Vector2 const &p)
{
  return !(p.Getx() == -5.0f && p.Gety() == -5.0f);
}

int PixelX(Context const &c, double const &x)
{
  return int(x * c.ScaleX + c.OffsetX);
}
int PixelY(Context const &c, double const &y)
{
  return int(y * c.ScaleY + c.OffsetY);
}

// Pictures hold blue, green, red.
void Line(DebugImage *image, int x0, int y0, int x1, int y1, unsigned char r, unsigned char g,
          unsigned char b)
{
  unsigned char const colour[3] = {b, g, r};
  image->DrawLine(colour, x0, y0, x1, y1);
}

void Square(DebugImage *image, int x, int y, int half, unsigned char r, unsigned char g,
            unsigned char b)
{
  unsigned char const colour[3] = {b, g, r};
  image->DrawRectangle(colour, x - half, y - half, x + half, y + half);
}

void Outline(DebugImage *image, Context const &c, OrderedQuadrilateral const &q, Vector2 const &at,
             unsigned char r, unsigned char g, unsigned char b)
{
  static int const order[5] = {0, 1, 3, 2, 0};
  for (int k = 0; k < 4; ++k)
  {
    Vector2 const &p = q.GetPoint(order[k]);
    Vector2 const &n = q.GetPoint(order[k + 1]);
    Line(image, PixelX(c, p.Getx()), PixelY(c, p.Gety()), PixelX(c, n.Getx()), PixelY(c, n.Gety()),
         r, g, b);
  }
  Square(image, PixelX(c, at.Getx()), PixelY(c, at.Gety()), 1, r, g, b);
}

// The picture of a box grown by 5 on every side, cleared, with the box's
// corner at (5, 5).
void Size(DebugImage *image, Context &c, double x0, double y0, double x1, double y1)
{
  if (x1 < x0 || y1 < y0)
  {
    x0 = y0 = x1 = y1 = 0.0;
  }
  image->SetWidth(int(x1 - x0) + 10);
  image->SetHeight(int(y1 - y0) + 10);
  if (image->Allocate() == KVX_SUCCESS)
  {
    image->Zero();
  }
  c.OffsetX = 5.0 - x0;
  c.OffsetY = 5.0 - y0;
  c.ScaleX = 1.0;
  c.ScaleY = 1.0;
}

void Write(DebugImage *image, std::string const &name)
{
  std::string const file = std::string(DirectoryInitializer::GetTempDirectoryName()) + name;
  if (int const err = ImageWriter::Write(file.c_str(), image))
  {
    kvxWarningMacro(<< "Unable to write " << file << ": " << err);
  }
}
} // namespace

void CreateSpatialConnectivityFromGeometry::Colorize(int const &index, unsigned char &r,
                                                     unsigned char &g, unsigned char &b)
{
  static double const table[8][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1},
                                     {1, 1, 0}, {0, 1, 1}, {1, 1, 1}, {0.2, 0.7, 0.4}};
  double const *c = table[((index % 8) + 8) % 8];
  r = static_cast<unsigned char>(int(c[0] * 255));
  g = static_cast<unsigned char>(int(c[1] * 255));
  b = static_cast<unsigned char>(int(c[2] * 255));
}

void CreateSpatialConnectivityFromGeometry::SetupImage(DebugImage *image,
                                                       DebugImageContext &context) const
{
  double x0 = std::numeric_limits<double>::max(), y0 = x0;
  double x1 = -x0, y1 = -x0;
  for (int p = 0; p < m_NumProjector; ++p)
  {
    ProjectorCalibrationBase const *data = Calibration(p);
    Rectangle const r = data ? data->GetInputSpaceRange() : Rectangle();
    if (!r.IsInitialized())
    {
      continue;
    }
    x0 = std::min(x0, double(r.GetMinX()));
    y0 = std::min(y0, double(r.GetMinY()));
    x1 = std::max(x1, double(r.GetMaxX()));
    y1 = std::max(y1, double(r.GetMaxY()));
  }
  Size(image, context, x0, y0, x1, y1);
}

void CreateSpatialConnectivityFromGeometry::SetupImage(DebugImage *image,
                                                       DebugImageContext &context,
                                                       int const &camera) const
{
  double x0 = std::numeric_limits<double>::max(), y0 = x0;
  double x1 = -x0, y1 = -x0;
  for (ProjectorDescriptor const &d : m_Descriptors)
  {
    if (camera < 0 || size_t(camera) >= d.CameraCorners.size())
    {
      continue;
    }
    for (int k = 0; k < 4; ++k)
    {
      Vector2 const &p = d.CameraCorners[size_t(camera)].GetPoint(k);
      if (!IsDefined(p))
      {
        continue;
      }
      x0 = std::min(x0, double(p.Getx()));
      y0 = std::min(y0, double(p.Gety()));
      x1 = std::max(x1, double(p.Getx()));
      y1 = std::max(y1, double(p.Gety()));
    }
  }
  Size(image, context, x0, y0, x1, y1);
}

void CreateSpatialConnectivityFromGeometry::DrawProjector(DebugImage *image,
                                                          DebugImageContext const &context,
                                                          ProjectorDescriptor const &descriptor,
                                                          unsigned char r, unsigned char g,
                                                          unsigned char b) const
{
  Outline(image, context, descriptor.Corners, descriptor.Center, r, g, b);
}

void CreateSpatialConnectivityFromGeometry::DrawProjector(
    DebugImage *image, DebugImageContext const &context, int const &camera,
    ProjectorDescriptor const &descriptor, unsigned char r, unsigned char g, unsigned char b) const
{
  if (camera < 0 || size_t(camera) >= descriptor.CameraCorners.size() ||
      size_t(camera) >= descriptor.CameraCenters.size())
  {
    return;
  }
  Outline(image, context, descriptor.CameraCorners[size_t(camera)],
          descriptor.CameraCenters[size_t(camera)], r, g, b);
}

void CreateSpatialConnectivityFromGeometry::DrawLine(DebugImage *image,
                                                     DebugImageContext const &context,
                                                     Vector2 const &from, Vector2 const &to,
                                                     unsigned char r, unsigned char g,
                                                     unsigned char b) const
{
  Line(image, PixelX(context, from.Getx()), PixelY(context, from.Gety()),
       PixelX(context, to.Getx()), PixelY(context, to.Gety()), r, g, b);
}

void CreateSpatialConnectivityFromGeometry::DrawDirection(DebugImage *image,
                                                          DebugImageContext const &context,
                                                          CardinalDirectionStruct const &direction,
                                                          Vector2 const &origin,
                                                          double const &length, unsigned char r,
                                                          unsigned char g, unsigned char b) const
{
  // Directions further from the exact angle are drawn shorter.
  double const reach = length * (1.0 - direction.Angle);
  Vector2 const end(float(origin.Getx() + reach * direction.DirectionVector.Getx()),
                    float(origin.Gety() + reach * direction.DirectionVector.Gety()));
  DrawLine(image, context, origin, end, r, g, b);
}

void CreateSpatialConnectivityFromGeometry::DrawDirection(DebugImage *image,
                                                          DebugImageContext const &context,
                                                          CardinalDirectionStruct const &direction,
                                                          Vector2 const &origin,
                                                          double const &length) const
{
  unsigned char r = 0, g = 0, b = 0;
  Colorize(int(direction.Direction), r, g, b);
  DrawDirection(image, context, direction, origin, length, r, g, b);
}

void CreateSpatialConnectivityFromGeometry::VisualizeProjectorDescriptors(
    DebugImage *image, DebugImageContext const &context) const
{
  for (size_t i = 0; i < m_Descriptors.size(); ++i)
  {
    unsigned char r = 0, g = 0, b = 0;
    Colorize(int(i), r, g, b);
    DrawProjector(image, context, m_Descriptors[i], r, g, b);
  }
  Write(image, "viz-connectivity-projectorInputSpace.tif");
}

void CreateSpatialConnectivityFromGeometry::VisualizeProjectorDescriptors(
    DebugImage *image, DebugImageContext const &context, int const &camera) const
{
  for (size_t i = 0; i < m_Descriptors.size(); ++i)
  {
    unsigned char r = 0, g = 0, b = 0;
    Colorize(int(i), r, g, b);
    DrawProjector(image, context, camera, m_Descriptors[i], r, g, b);
  }
  Write(image, "viz-connectivity-CameraSpace" + std::to_string(camera) + ".tif");
}

void CreateSpatialConnectivityFromGeometry::VisualizeNeighbors(
    DebugImage *image, DebugImageContext const &context, SpatialConnectivity const *connectivity,
    int const &projector, std::string const &suffix) const
{
  if (!connectivity || projector < 0 || size_t(projector) >= m_Descriptors.size())
  {
    return;
  }
  ProjectorDescriptor const &self = m_Descriptors[size_t(projector)];
  DataArray<SpatialNeighbor> const *list = connectivity->GetProjectorInputSpaceNeighbors(projector);
  int half = 0;
  for (unsigned k = 0; list && k < list->GetNumElements(); ++k)
  {
    SpatialNeighbor const &n = (*list)[k];
    if (n.Neighbor < 0 || size_t(n.Neighbor) >= m_Descriptors.size())
    {
      half += 3;
      Square(image, PixelX(context, self.Center.Getx()), PixelY(context, self.Center.Gety()), half,
             255, 255, 255);
      continue;
    }
    unsigned char r = 0, g = 0, b = 0;
    Colorize(
        std::max(SpatialConnectivity::MapDirectionToLocalRectilinearNeighborIndex(n.Direction), 0),
        r, g, b);
    ProjectorDescriptor const &other = m_Descriptors[size_t(n.Neighbor)];
    DrawProjector(image, context, other, r, g, b);
    DrawLine(image, context, self.Center, other.Center, r, g, b);
  }
  unsigned char r = 0, g = 0, b = 0;
  Colorize(0, r, g, b);
  DrawProjector(image, context, self, r, g, b);
  Write(image, "vix-connectivity-" + suffix + "projectorInputSpaceNeighborsOf" +
                   std::to_string(projector) + ".tif");
}

void CreateSpatialConnectivityFromGeometry::VisualizeNeighbors(
    DebugImage *image, DebugImageContext const &context, SpatialConnectivity const *connectivity,
    int const &camera, int const &projector, std::string const &suffix) const
{
  if (!connectivity || projector < 0 || size_t(projector) >= m_Descriptors.size() || camera < 0 ||
      camera >= connectivity->GetNumCamera())
  {
    return;
  }
  auto centre = [this, &camera](int p)
  {
    std::vector<Vector2> const &all = m_Descriptors[size_t(p)].CameraCenters;
    return size_t(camera) < all.size() ? all[size_t(camera)] : Vector2(-5.0f, -5.0f);
  };
  Vector2 const here = centre(projector);
  DataArray<SpatialNeighbor> const *list = connectivity->GetCameraSpaceNeighbors(projector, camera);
  int half = 0;
  for (unsigned k = 0; list && k < list->GetNumElements(); ++k)
  {
    SpatialNeighbor const &n = (*list)[k];
    if (n.Neighbor < 0 || size_t(n.Neighbor) >= m_Descriptors.size())
    {
      half += 3;
      Square(image, PixelX(context, here.Getx()), PixelY(context, here.Gety()), half, 255, 255,
             255);
      continue;
    }
    unsigned char r = 0, g = 0, b = 0;
    Colorize(
        std::max(SpatialConnectivity::MapDirectionToLocalRectilinearNeighborIndex(n.Direction), 0),
        r, g, b);
    DrawProjector(image, context, camera, m_Descriptors[size_t(n.Neighbor)], r, g, b);
    DrawLine(image, context, here, centre(n.Neighbor), r, g, b);
  }
  unsigned char r = 0, g = 0, b = 0;
  Colorize(0, r, g, b);
  DrawProjector(image, context, camera, m_Descriptors[size_t(projector)], r, g, b);
  Write(image, "vix-connectivity-" + suffix + "cameraSpaceNeighborsOf" + std::to_string(projector) +
                   "-" + std::to_string(camera) + ".tif");
}

void CreateSpatialConnectivityFromGeometry::VisualizeNeighbors(
    SpatialConnectivity const *connectivity, SpatialDirection const &direction,
    std::string const &suffix) const
{
  if (!connectivity)
  {
    return;
  }
  int const projectors = std::min(int(m_Descriptors.size()), connectivity->GetNumProjector());
  for (int c = 0; c < connectivity->GetNumCamera(); ++c)
  {
    auto image = MakeNew<DebugImage>();
    DebugImageContext context;
    SetupImage(image.Get(), context, c);
    auto centre = [this, &c](int p)
    {
      std::vector<Vector2> const &all = m_Descriptors[size_t(p)].CameraCenters;
      return size_t(c) < all.size() ? all[size_t(c)] : Vector2(-5.0f, -5.0f);
    };
    for (int i = 0; i < projectors; ++i)
    {
      DrawProjector(image.Get(), context, c, m_Descriptors[size_t(i)], 0, 255, 0);
    }
    for (int i = 0; i < projectors; ++i)
    {
      auto neighbours = MakeNew<DataArray<int>>();
      if (ConnectivityUtility::FindProjectorInputSpaceNeighborsInDirection(
              connectivity, i, direction, neighbours.Get()) != KVX_SUCCESS)
      {
        continue;
      }
      for (unsigned k = 0; k < neighbours->GetNumElements(); ++k)
      {
        int const n = (*neighbours)[k];
        Vector2 const a = centre(i);
        Vector2 const b = n >= 0 && n < projectors ? centre(n) : Vector2(-5.0f, -5.0f);
        if (IsDefined(a) && IsDefined(b))
        {
          DrawLine(image.Get(), context, a, b, 255, 255, 255);
        }
        else if (IsDefined(a) || IsDefined(b))
        {
          // A relation whose other end this camera did not see.
          Vector2 const &known = IsDefined(a) ? a : b;
          int const x = PixelX(context, known.Getx());
          int const y = PixelY(context, known.Gety());
          Line(image.Get(), x, y, x + 10, y + 10, 255, 0, 255);
        }
      }
    }
    Write(image.Get(), "neighbors-cam" + std::to_string(c) + "-dir" +
                           std::to_string(int(direction)) + suffix + ".tif");
  }
}

void CreateSpatialConnectivityFromGeometry::VisualizeCardinalDirections(
    DebugImage *image, DebugImageContext const &context, int const &camera, int const &projector,
    std::vector<CardinalDirectionStruct> const &directions, std::string const &suffix) const
{
  if (projector < 0 || size_t(projector) >= m_Descriptors.size())
  {
    return;
  }
  ProjectorDescriptor const &d = m_Descriptors[size_t(projector)];
  unsigned char r = 0, g = 0, b = 0;
  Colorize(projector, r, g, b);
  DrawProjector(image, context, camera, d, r, g, b);
  if (camera >= 0 && size_t(camera) < d.CameraCenters.size())
  {
    for (CardinalDirectionStruct const &c : directions)
    {
      DrawDirection(image, context, c, d.CameraCenters[size_t(camera)], 0.2);
    }
  }
  Write(image, "viz_connectivity_cardinalFor" + std::to_string(projector) + "_in" +
                   std::to_string(camera) + suffix + ".tif");
}

void CreateSpatialConnectivityFromGeometry::DebugLogConnectivityEdgeChains(
    SpatialConnectivity const *connectivity, SpatialDirection const &edgeDirection,
    SpatialDirection const &chainDirection) const
{
  auto edges = MakeNew<DataArray<int>>();
  if (ConnectivityUtility::FindEdgeProjectorsInProjectorInputSpace(connectivity, edgeDirection,
                                                                   edges.Get(), false))
  {
    kvxMessageMacro(<< "~ error ~");
    return;
  }
  for (unsigned i = 0; i < edges->GetNumElements(); ++i)
  {
    auto chain = MakeNew<DataArray<int>>();
    bool loop = false;
    if (ConnectivityUtility::LocalRectilinear::FindProjectorChainInProjectorInputSpace(
            connectivity, (*edges)[i], chainDirection, false, chain.Get(), loop))
    {
      kvxMessageMacro(<< "   " << (*edges)[i] << " ~error~");
      continue;
    }
    std::ostringstream line;
    line << "   " << (loop ? "[LOOP]  " : "");
    for (unsigned k = 0; k < chain->GetNumElements(); ++k)
    {
      line << std::setw(4) << (*chain)[k] << " -> ";
    }
    kvxMessageMacro(<< line.str());
  }
}

void CreateSpatialConnectivityFromGeometry::DebugLogConnectivityEdgeChains(
    SpatialConnectivity const *connectivity, int const &camera,
    SpatialDirection const &edgeDirection, SpatialDirection const &chainDirection) const
{
  auto edges = MakeNew<DataArray<int>>();
  if (ConnectivityUtility::FindEdgeProjectorsInCameraSpace(connectivity, camera, edgeDirection,
                                                           edges.Get(), false))
  {
    kvxMessageMacro(<< "~ error ~");
    return;
  }
  for (unsigned i = 0; i < edges->GetNumElements(); ++i)
  {
    auto chain = MakeNew<DataArray<int>>();
    bool loop = false;
    if (ConnectivityUtility::LocalRectilinear::FindProjectorChainInCameraSpace(
            connectivity, camera, (*edges)[i], chainDirection, false, chain.Get(), loop))
    {
      kvxMessageMacro(<< "   " << (*edges)[i] << " ~error~");
      continue;
    }
    std::ostringstream line;
    line << "   [" << camera << "]" << (loop ? "[LOOP]" : "");
    for (unsigned k = 0; k < chain->GetNumElements(); ++k)
    {
      line << std::setw(4) << (*chain)[k] << " -> ";
    }
    kvxMessageMacro(<< line.str());
  }
}

Vector2 CreateSpatialConnectivityFromGeometry::NeighborProjectorInputSpaceToSourceAxisAlignedSpace(
    int const &neighbor, int const &source, Vector2 const &point) const
{
  if (FindCameraWhichSeesBothProjectors(source, neighbor) < 0 || source < 0 ||
      size_t(source) >= m_Descriptors.size())
  {
    kvxWarningMacro(<< "Could not find a camera which sees both projectors " << source << " and "
                    << neighbor);
    return point;
  }
  Vector2 mapped = point;
  Vector2 sourceOut;
  if (ProjectorInputSpacesToSourceProjectorInputSpaceAxisCameraSpace(
          neighbor, source, point, m_Descriptors[size_t(source)].Center, mapped, sourceOut))
  {
    return point;
  }
  return mapped;
}
} // namespace kvx
