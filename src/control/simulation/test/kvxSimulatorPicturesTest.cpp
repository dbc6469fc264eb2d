#include "kvxModeledQuaywardAWTScene.h"
#include "kvxSimulatorEngine.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ios>
#include <limits>
#include <vector>

namespace kvx
{
namespace
{
// A projector picture that runs through every signal value in each channel.
SmartPointer<Data2D<unsigned char, 3>> Pattern(int w, int h, int seed)
{
  auto p = MakeNew<Data2D<unsigned char, 3>>();
  p->SetWidth(w);
  p->SetHeight(h);
  p->Allocate();
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0; x < w; ++x)
    {
      unsigned char *out = p->GetPixel(x, y);
      out[0] = static_cast<unsigned char>(x + seed);
      out[1] = static_cast<unsigned char>(y * 3 + seed);
      out[2] = static_cast<unsigned char>(((x / 7) ^ (y / 5)) * 37 + seed);
    }
  }
  return p;
}

// Black but for small squares of one colour on a grid: a spot picture.
SmartPointer<Data2D<unsigned char, 3>> Spots(int w, int h, int step, unsigned char const *colour)
{
  auto p = MakeNew<Data2D<unsigned char, 3>>();
  p->SetWidth(w);
  p->SetHeight(h);
  p->Allocate();
  p->Zero();
  for (int y = step / 2; y + 5 < h; y += step)
  {
    for (int x = step / 2; x + 5 < w; x += step)
    {
      for (int k = 0; k < 25; ++k)
      {
        std::copy_n(colour, 3, p->GetPixel(x + k % 5, y + k / 5));
      }
    }
  }
  return p;
}

SmartPointer<Data2D<unsigned char, 3>> Solid(int w, int h, unsigned char value)
{
  auto p = MakeNew<Data2D<unsigned char, 3>>();
  p->SetWidth(w);
  p->SetHeight(h);
  p->Allocate();
  std::fill_n(p->GetDataPointer(), static_cast<size_t>(w) * h * 3, value);
  return p;
}

uint64_t Digest(Data2D<unsigned char, 3> const &picture)
{
  // FNV-1a over the bytes.
  uint64_t h = 1469598103934665603ull;
  unsigned char const *data = picture.GetDataPointer();
  size_t const n = static_cast<size_t>(picture.GetNumTuple()) * 3;
  for (size_t i = 0; i < n; ++i)
  {
    h = (h ^ data[i]) * 1099511628211ull;
  }
  return h;
}

// The built-in installation: three 1024 x 768 projectors, two cameras.
struct ShippedScene
{
  explicit ShippedScene(double gamma, double fallOff)
  {
    scene->GetScreen()->CreateScreenMesh();
    sim->SetScreen(scene->GetScreen());
    sim->SetProjectorGamma(gamma);
    sim->SetProjectorFallOff(fallOff);
    for (int p = 0; p < 3; ++p)
    {
      auto o = MakeNew<SimulatorOpticalObject>();
      o->m_Width = 1024;
      o->m_Height = 768;
      scene->PlaceProjector(p, o);
      o->SetPicture(Pattern(1024, 768, 40 * p));
      sim->AddAndCacheProjector(o);
      projectors.push_back(o);
    }
    for (int c = 0; c < 2; ++c)
    {
      auto o = MakeNew<SimulatorOpticalObject>();
      scene->PlaceCamera(c, o);
      o->SetPicture(Pattern(o->m_Width, o->m_Height, 0));
      sim->AddAndCacheCamera(o);
    }
  }
  SmartPointer<ModeledQuaywardAWTScene> scene = MakeNew<ModeledQuaywardAWTScene>();
  SmartPointer<SimulatorEngine> sim = MakeNew<SimulatorEngine>();
  std::vector<SmartPointer<SimulatorOpticalObject>> projectors;
};
} // namespace

// The pictures are pinned bit for bit: a faster engine must draw the same.
TEST(SimulatorPictures, ShippedSceneIsPinnedByDigest)
{
  struct Case
  {
    double Gamma;
    double FallOff;
    uint64_t Expected[2];
  };
  Case const cases[] = {
      {2.4, 0.0, {0x81fd8781507ee7bcull, 0x3655b11cf9b5bebaull}},
      {1.8, 0.5, {0xa4b3dbc503911e57ull, 0xe74bff1537e797caull}},
  };
  for (Case const &c : cases)
  {
    ShippedScene rig(c.Gamma, c.FallOff);
    for (int pass = 0; pass < 2; ++pass) // a second picture over the first
    {
      rig.sim->TakePicture();
      for (int k = 0; k < 2; ++k)
      {
        EXPECT_EQ(Digest(*rig.sim->GetCamera(k)->m_Picture), c.Expected[k])
            << "gamma " << c.Gamma << " camera " << k << " pass " << pass;
      }
    }
  }
}

// The pictures of a calibration run: projectors black but one, solid or
// with spots, changing from one picture to the next with the projectors'
// and the camera's light; and a light factor that is not finite.
TEST(SimulatorPictures, DarkAndSpotPicturesArePinnedByDigest)
{
  ShippedScene rig(2.4, 0.3);
  unsigned char const white[3] = {255, 255, 255};
  unsigned char const teal[3] = {200, 90, 0};
  auto const black = [] { return Solid(1024, 768, 0); };
  struct Step
  {
    int Lit;  // the projector that shows something
    int Kind; // 0 solid 255, 1 white spots, 2 coloured spots, 3 solid 1
    float CameraLight;
    float Gain;
    uint64_t Expected[2];
  };
  float const inf = std::numeric_limits<float>::infinity();
  Step const steps[] = {
      {0, 0, 1.0f, 1.0f, {0xe6f06395860aca17ull, 0x0a3b8de07d30b3e4ull}},
      {1, 1, 1.26f, 1.0f, {0xdfc4903221227aa8ull, 0xdf56ea65baaa86e2ull}},
      {2, 2, 0.8f, 1.5f, {0x91e904dae2fb3471ull, 0xfd711ec40c7b355cull}},
      {1, 3, 1.0f, 1.0f, {0x4e5ef9faf7146169ull, 0x8e778ba5714bd6b1ull}},
      {1, 1, 1.0f, inf, {0x8d1b469eebebf1cdull, 0xbf557f8cc65d2f79ull}},
      {0, 2, 2.0f, 0.5f, {0xc4339d80d3429b58ull, 0x191763e3505ba6deull}},
  };
  int n = 0;
  for (Step const &step : steps)
  {
    for (int p = 0; p < 3; ++p)
    {
      SimulatorOpticalObject &o = *rig.projectors[static_cast<size_t>(p)];
      if (p != step.Lit)
      {
        o.SetPicture(black());
        continue;
      }
      o.SetPicture(step.Kind == 0   ? Solid(1024, 768, 255)
                   : step.Kind == 1 ? Spots(1024, 768, 64, white)
                   : step.Kind == 2 ? Spots(1024, 768, 40, teal)
                                    : Solid(1024, 768, 1));
      o.m_Gain[1] = step.Gain;
    }
    for (int k = 0; k < 2; ++k)
    {
      std::fill_n(rig.sim->GetCamera(k)->m_Light, 3, step.CameraLight);
    }
    rig.sim->TakePicture();
    for (int k = 0; k < 2; ++k)
    {
      uint64_t const digest = Digest(*rig.sim->GetCamera(k)->m_Picture);
      EXPECT_EQ(digest, step.Expected[k])
          << "picture " << n << " camera " << k << ": 0x" << std::hex << digest;
    }
    ++n;
  }
}
} // namespace kvx
