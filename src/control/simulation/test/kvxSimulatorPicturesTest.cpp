#include "kvxModeledQuaywardAWTScene.h"
#include "kvxSimulatorEngine.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <cstdint>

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
} // namespace kvx
