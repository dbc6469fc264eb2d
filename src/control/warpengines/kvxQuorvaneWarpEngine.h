// kvx::QuorvaneWarpEngine is the warp engine of installations whose display
// program on the cluster computers warps by itself (the Direct3D meshes of
// the "SW" output). It drives no hardware: it switches the remote warping of
// one cluster computer, named by its network address as in the network
// display's computer list, through that list's connector.
//
//   engine->SetDisplay(networkDisplay);
//   int err = engine->Initialize("10.0.0.5");  // leaves the warping off
//   if (!err) err = engine->Update();           // switches it on
#ifndef kvxQuorvaneWarpEngine_h
#define kvxQuorvaneWarpEngine_h

#include "kvxWarpEngine.h"

namespace kvx
{
class NetworkDisplay;

class QuorvaneWarpEngine : public WarpEngine
{
public:
  kvxTypeMacro(QuorvaneWarpEngine, WarpEngine);
  kvxNewMacro(QuorvaneWarpEngine);

  // The base's Initialize, then the remote warping and blending off.
  int Initialize(char const *connection) override;
  int Disconnect() override;
  int SetEngineIndex(int index) override;
  int GetWarpingEnabled(int &on) override;
  int GetBlendingEnabled(int &on) override;
  // 50 (logged) unless the network display is in use and is this engine's
  // display; else the computer list's answer.
  int WarpOn() override;
  int WarpOff() override;
  int BlendOn() override { return KVX_SUCCESS; }
  int BlendOff() override { return KVX_SUCCESS; }
  int BlankOutput() override { return KVX_SUCCESS; }
  int UnBlankOutput() override { return KVX_SUCCESS; }
  // The unit square.
  int GetCorners(Vector2 corners[4]) override;
  int SetOverlap(Vector2[4], int) override { return KVX_SUCCESS; }
  // WarpOn, then BlendOn.
  int Update() override;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  QuorvaneWarpEngine();
  ~QuorvaneWarpEngine() override = default;

  // The network display when it is in use and is this engine's display,
  // else null (logged).
  NetworkDisplay *GetNetworkDisplay() const;

  bool m_WarpingEnabled = false;
  bool m_BlendingEnabled = false;

private:
  kvxNoCopyMacro(QuorvaneWarpEngine);
};
} // namespace kvx

#endif
