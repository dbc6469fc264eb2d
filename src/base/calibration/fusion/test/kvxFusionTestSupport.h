// Small builders of the fusion tests: projector calibrations with bright
// images per camera, and masks.
//
//   auto p = kvx::fusiontest::Projector({BrightBox(40, 30, 0, 0, 10, 10)});
#ifndef kvxFusionTestSupport_h
#define kvxFusionTestSupport_h

#include "kvxDataArray.h"
#include "kvxMemoryDisplay.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxSmartPointer.h"
#include "kvxSpatialConnectivity.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvx::fusiontest
{
using Gray = Data2D<unsigned char, 1>;
using Mask = RunLengthEncodedImage<unsigned char>;

inline SmartPointer<Gray> GrayPicture(int w, int h)
{
  auto p = MakeNew<Gray>();
  p->SetWidth(w);
  p->SetHeight(h);
  EXPECT_EQ(p->Allocate(), 0);
  p->Zero();
  return p;
}

// [x0, x1) x [y0, y1) lit in a w x h mask; an empty box gives a dark mask.
inline SmartPointer<Mask> BrightBox(int w, int h, int x0, int y0, int x1, int y1)
{
  auto gray = GrayPicture(w, h);
  for (int y = y0; y < y1; ++y)
  {
    for (int x = x0; x < x1; ++x)
    {
      *gray->GetPixel(x, y) = 1;
    }
  }
  auto mask = MakeNew<Mask>();
  EXPECT_EQ(mask->Compress(*gray), 0);
  return mask;
}

// A calibration with one collected record per camera; a null mask leaves
// that camera without a bright image.
inline SmartPointer<ProjectorCalibrationBase> Projector(std::vector<Mask *> const &perCamera,
                                                        int number = 0)
{
  auto p = MakeNew<ProjectorCalibrationBase>();
  p->SetProjectorNum(number);
  auto info = MakeNew<DataArray<CameraCollectedInfo>>();
  info->SetNumElements(static_cast<unsigned>(perCamera.size()));
  EXPECT_EQ(info->Allocate(), 0);
  for (size_t c = 0; c < perCamera.size(); ++c)
  {
    if (perCamera[c])
    {
      info->GetDataPointer()[c].SetCompressedBrightImage(perCamera[c]);
    }
  }
  p->SetCameraDeterminedInfo(info);
  return p;
}

inline int Lit(Mask const *m)
{
  Gray *g = nullptr;
  UncompressedImage u(m);
  g = u.GetImage();
  int n = 0;
  for (int y = 0; y < g->GetHeight(); ++y)
  {
    for (int x = 0; x < g->GetWidth(); ++x)
    {
      n += *g->GetPixel(x, y) != 0;
    }
  }
  return n;
}
// A test view of the builder operations of the connectivity.
class Connectivity : public kvx::SpatialConnectivity
{
public:
  static Connectivity *New() { return new Connectivity; }
  using kvx::SpatialConnectivity::AddCameraSpaceNeighbor;
  using kvx::SpatialConnectivity::AddProjectorInputSpaceNeighbor;
  using kvx::SpatialConnectivity::Reset;
};

// Two 16 x 12 monitors side by side: projector 0 at x 0..15, 1 at 16..31.
inline kvx::SmartPointer<kvx::testing::MemoryDisplay> TwoMonitors()
{
  auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(2);
  int across = 0;
  int down = 0;
  display->AddClusterMonitor(0, 0, 16, 12, across, down);
  display->AddClusterMonitor(16, 0, 32, 12, across, down);
  return display;
}

// n 16 x 12 monitors side by side: projector k at x 16k .. 16k + 15.
inline kvx::SmartPointer<kvx::testing::MemoryDisplay> SideBySideMonitors(int n)
{
  auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(n);
  int across = 0;
  int down = 0;
  for (int k = 0; k < n; ++k)
  {
    display->AddClusterMonitor(16 * k, 0, 16 * (k + 1), 12, across, down);
  }
  return display;
}

// A projector whose 2 x 2 mesh spans its monitor and appears in camera c
// shifted by shift[c] (camera x = local x + shift); a negative shift means
// the camera does not see it. Bright images 40 x 20, rows 4..15.
inline kvx::SmartPointer<kvx::ProjectorCalibrationBase> Shifted(kvx::Display *display, int number,
                                                                std::vector<int> const &shift)
{
  std::vector<kvx::SmartPointer<Mask>> masks;
  std::vector<Mask *> raw;
  for (int s : shift)
  {
    masks.push_back(s >= 0 ? BrightBox(40, 20, s, 4, s + 16, 16) : kvx::SmartPointer<Mask>());
    raw.push_back(masks.back());
  }
  auto p = Projector(raw, number);
  p->SetDisplay(display);
  auto mesh = kvx::SmartPointer<kvx::RectilinearConnectivityTriangleMesh>::Take(
      kvx::RectilinearConnectivityTriangleMesh::New());
  mesh->SetNumx(2);
  mesh->SetNumy(2);
  mesh->SetNumPoints(4);
  mesh->SetNumTriangles(2);
  EXPECT_EQ(mesh->Allocate(), 0);
  float const left = 16.0f * number;
  mesh->AddPoint(0, left, 0);
  mesh->AddPoint(1, left + 15, 0);
  mesh->AddPoint(2, left, 11);
  mesh->AddPoint(3, left + 15, 11);
  mesh->FillInTriangles();
  p->SetInputSpaceMesh(mesh);
  p->AllocateCameraSpaceCorrespondences(static_cast<int>(shift.size()));
  for (size_t c = 0; c < shift.size(); ++c)
  {
    if (shift[c] < 0)
    {
      continue;
    }
    auto points = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
    points->SetNumElements(4);
    EXPECT_EQ(points->Allocate(), 0);
    for (int i = 0; i < 4; ++i)
    {
      kvx::Vector2 const m = mesh->GetPoint(i);
      points->GetDataPointer()[i] = kvx::Vector2(m.Getx() - left + shift[c], m.Gety() + 4);
    }
    p->SetCameraSpaceCorrespondences(static_cast<int>(c), points);
  }
  return p;
}

// Records which camera sees which projector; 0 and 1 neighbour in input space.
inline kvx::SmartPointer<Connectivity> Seen(std::vector<std::vector<int>> const &seenBy,
                                            int projectors = 2)
{
  auto c = kvx::SmartPointer<Connectivity>::Take(Connectivity::New());
  EXPECT_EQ(c->Reset(static_cast<int>(seenBy.size()), projectors, 1), 0);
  int same = -1;
  EXPECT_EQ(c->AddProjectorInputSpaceNeighbor(0, 0, 1, true, kvx::DIRECTION_PLUS_X, same), 0);
  EXPECT_EQ(c->AddProjectorInputSpaceNeighbor(0, 1, 0, true, kvx::DIRECTION_MINUS_X, same), 0);
  for (size_t cam = 0; cam < seenBy.size(); ++cam)
  {
    for (int p : seenBy[cam])
    {
      // A record naming the projector twice marks just that one as seen.
      EXPECT_EQ(c->AddCameraSpaceNeighbor(static_cast<int>(cam), 0, p, p, false,
                                          kvx::DIRECTION_PLUS_X, same),
                0);
    }
  }
  return c;
}

} // namespace kvx::fusiontest

#endif
