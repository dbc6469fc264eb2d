// Continuing a camera's correspondences of a projector on the modelled
// crown: a pin-hole projector and camera inside the crown, the spots of a
// sparse grid seen where the camera sees them.
#include "kvxContinueCorrespondencesOnScreen.h"

#include "kvxQuaywardAWTParameters.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kvx::ContinueCorrespondencesOnScreen;
using kvx::Vector2;
using kvx::Vector3;

kvx::QuaywardAWTParameters const Shape;

// The camera: at (0, 10, 60), looking along -z, y up in the world and
// down in the picture.
double const CameraFocal = 1500, CameraCx = 2000, CameraCy = 1500;
Vector3 const CameraAt(0.0, 10.0, 60.0);

bool CameraPixel(Vector3 const &w, double &u, double &v)
{
  double const depth = CameraAt.Getz() - w.Getz();
  if (!(depth > 0))
  {
    return false;
  }
  u = CameraCx + CameraFocal * (w.Getx() - CameraAt.Getx()) / depth;
  v = CameraCy - CameraFocal * (w.Gety() - CameraAt.Gety()) / depth;
  return true;
}

bool CameraRay(double u, double v, Vector3 &origin, Vector3 &direction)
{
  origin = CameraAt;
  direction = Vector3((u - CameraCx) / CameraFocal, -(v - CameraCy) / CameraFocal, -1.0);
  return true;
}

// The projector: 1024 x 768, turned 12 degrees about y, at (8, 14, 30).
// Its pixels above the band's top edge light nothing, yet the continued
// surface gives their nodes a place.
Vector3 const ProjectorAt(8.0, 14.0, 30.0);

Vector2 Truth(double u, double v)
{
  double const a = 12.0 * 3.14159265358979323846 / 180.0;
  double const x = (u - 511.5) / 900.0, y = -(v - 383.5) / 900.0, z = -1.0;
  Vector3 const direction(std::cos(a) * x + std::sin(a) * z, y, -std::sin(a) * x + std::cos(a) * z);
  Vector3 hit;
  double cu = 0, cv = 0;
  if (!Shape.IntersectContinued(ProjectorAt, direction, hit) || !CameraPixel(hit, cu, cv))
  {
    return Vector2();
  }
  return Vector2(float(cu), float(cv));
}

ContinueCorrespondencesOnScreen::Models Models()
{
  ContinueCorrespondencesOnScreen::Models m;
  m.CameraRay = CameraRay;
  m.Hit = [](Vector3 const &o, Vector3 const &d, Vector3 &w)
  { return Shape.IntersectContinued(o, d, w); };
  m.WorldToPixel = CameraPixel;
  return m;
}

// The 9 x 7 spot grid of 113 x 110 pixels, the picture's mesh every 28
// pixels from 8 beyond its frame, every node's correspondence off by
// (3, -2) as a continuation in the camera picture would leave it.
struct Rig
{
  kvx::SmartPointer<kvx::RectilinearGrid> Grid = kvx::MakeNew<kvx::RectilinearGrid>();
  kvx::SmartPointer<kvx::DataArray<Vector2>> Spots = kvx::MakeNew<kvx::DataArray<Vector2>>();
  kvx::SmartPointer<kvx::DataArray<float>> Confidences = kvx::MakeNew<kvx::DataArray<float>>();
  kvx::SmartPointer<kvx::RectilinearConnectivityTriangleMesh> Mesh =
      kvx::MakeNew<kvx::RectilinearConnectivityTriangleMesh>();
  kvx::SmartPointer<kvx::DataArray<Vector2>> Correspondences =
      kvx::MakeNew<kvx::DataArray<Vector2>>();

  Rig()
  {
    Grid->SetOffsetx(8);
    Grid->SetOffsety(7.5f);
    Grid->SetSpacex(113);
    Grid->SetSpacey(110);
    Grid->SetNumx(9);
    Grid->SetNumy(7);
    Spots->SetNumElements(63);
    Confidences->SetNumElements(63);
    EXPECT_EQ(Spots->Allocate(), 0);
    EXPECT_EQ(Confidences->Allocate(), 0);
    for (int k = 0; k < 63; ++k)
    {
      Spots->GetDataPointer()[k] = Truth(Grid->GetPointx(k % 9), Grid->GetPointy(k / 9));
      Confidences->GetDataPointer()[k] = 1.0f;
    }
    auto nodes = kvx::MakeNew<kvx::RectilinearGrid>();
    nodes->SetOffsetx(-8.5f);
    nodes->SetOffsety(-8.5f);
    nodes->SetSpacex(28);
    nodes->SetSpacey(28);
    nodes->SetNumx(39);
    nodes->SetNumy(30);
    EXPECT_EQ(Mesh->CreateTriangleMesh(nodes.Get()), 0);
    Correspondences->SetNumElements(unsigned(Mesh->GetNumPoints()));
    EXPECT_EQ(Correspondences->Allocate(), 0);
    for (int n = 0; n < Mesh->GetNumPoints(); ++n)
    {
      Vector2 const t = Truth(Mesh->GetPoint(n).Getx(), Mesh->GetPoint(n).Gety());
      Correspondences->GetDataPointer()[n] = Vector2(t.Getx() + 3.0f, t.Gety() - 2.0f);
    }
  }

  // The spot of node (i, j) not found.
  void Miss(int i, int j) { Confidences->GetDataPointer()[j * 9 + i] = 0.0f; }

  ContinueCorrespondencesOnScreen::Outcome Continue(bool everywhere)
  {
    return ContinueCorrespondencesOnScreen::Continue(*Grid, *Spots, Confidences.Get(), *Mesh,
                                                     *Correspondences, Models(), everywhere);
  }

  // How far node n lies from its true camera pixel.
  double Miss(int n) const
  {
    Vector2 const t = Truth(Mesh->GetPoint(n).Getx(), Mesh->GetPoint(n).Gety());
    Vector2 const c = Correspondences->GetDataPointer()[n];
    return std::hypot(double(c.Getx()) - t.Getx(), double(c.Gety()) - t.Gety());
  }
};
} // namespace

TEST(ContinueCorrespondencesOnScreen, NodesBeyondTheSpotsFollowTheScreen)
{
  Rig rig;
  // The top row and the left column unseen, and one spot inside.
  for (int i = 0; i < 9; ++i)
  {
    rig.Miss(i, 0);
  }
  for (int j = 0; j < 7; ++j)
  {
    rig.Miss(0, j);
  }
  rig.Miss(5, 3);
  ContinueCorrespondencesOnScreen::Outcome const o = rig.Continue(false);
  ASSERT_TRUE(o.Applied);
  EXPECT_EQ(o.Spots, 63 - 16);
  // The spots are single precision.
  EXPECT_LT(o.FitRms, 1e-3);
  int kept = 0;
  for (int n = 0; n < rig.Mesh->GetNumPoints(); ++n)
  {
    Vector2 const q = rig.Mesh->GetPoint(n);
    // Inside the cells of four spots: as measured, else on the screen.
    double const fi = (q.Getx() - 8.0) / 113.0, fj = (q.Gety() - 7.5) / 110.0;
    bool const measured = fi >= 1.0 && fi <= 8.0 && fj >= 1.0 && fj <= 6.0 &&
                          !(fi > 4.0 && fi < 6.0 && fj > 2.0 && fj < 4.0);
    if (measured)
    {
      EXPECT_NEAR(rig.Miss(n), std::hypot(3.0, 2.0), 1e-3) << q.Getx() << " " << q.Gety();
      ++kept;
    }
    else
    {
      EXPECT_LT(rig.Miss(n), 1e-3) << q.Getx() << " " << q.Gety();
    }
  }
  EXPECT_EQ(kept + o.Replaced, rig.Mesh->GetNumPoints());
  EXPECT_GT(kept, 0);
}

TEST(ContinueCorrespondencesOnScreen, EveryNodeFromTheModelCarriesTheSpotsMisses)
{
  Rig rig;
  // Every spot found 0.4 camera pixels to the right of where the model
  // puts it (a camera pose a little off): the nodes follow the spots.
  for (int k = 0; k < 63; ++k)
  {
    Vector2 &s = rig.Spots->GetDataPointer()[k];
    s = Vector2(s.Getx() + 0.4f, s.Gety());
  }
  ContinueCorrespondencesOnScreen::Outcome const o = rig.Continue(true);
  ASSERT_TRUE(o.Applied);
  EXPECT_EQ(o.Replaced, rig.Mesh->GetNumPoints());
  for (int n = 0; n < rig.Mesh->GetNumPoints(); ++n)
  {
    Vector2 const q = rig.Mesh->GetPoint(n);
    Vector2 const t = Truth(q.Getx(), q.Gety());
    Vector2 const c = rig.Correspondences->GetDataPointer()[n];
    EXPECT_NEAR(c.Getx(), t.Getx() + 0.4, 0.05) << q.Getx() << " " << q.Gety();
    EXPECT_NEAR(c.Gety(), t.Gety(), 0.05) << q.Getx() << " " << q.Gety();
  }
}

TEST(ContinueCorrespondencesOnScreen, TooFewSpotsOrSpotsOffTheModelChangeNothing)
{
  struct Case
  {
    char const *Name;
    int Seen;        // spots found, in grid order
    double Disorder; // camera pixels a spot strays by, every other one
  };
  Case const cases[] = {{"seven spots", 7, 0.0}, {"spots the model cannot hold", 63, 40.0}};
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Name);
    Rig rig;
    for (int k = 0; k < 63; ++k)
    {
      if (k >= c.Seen)
      {
        rig.Miss(k % 9, k / 9);
      }
      Vector2 &s = rig.Spots->GetDataPointer()[k];
      s = Vector2(s.Getx() + float(k % 2 ? c.Disorder : -c.Disorder), s.Gety());
    }
    ContinueCorrespondencesOnScreen::Outcome const o = rig.Continue(true);
    EXPECT_FALSE(o.Applied);
    EXPECT_EQ(o.Replaced, 0);
    for (int n = 0; n < rig.Mesh->GetNumPoints(); ++n)
    {
      EXPECT_NEAR(rig.Miss(n), std::hypot(3.0, 2.0), 1e-3);
    }
  }
}
