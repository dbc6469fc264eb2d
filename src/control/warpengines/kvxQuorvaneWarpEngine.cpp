#include "kvxQuorvaneWarpEngine.h"

#include "kvxNetworkDisplay.h"

namespace kvx
{
QuorvaneWarpEngine::QuorvaneWarpEngine()
{
  m_InResX = 1;
  m_InResY = 1;
  m_OutResX = 1;
  m_OutResY = 1;
}

void QuorvaneWarpEngine::PrintSelf(std::ostream &os, Indent indent) const
{
  WarpEngine::PrintSelf(os, indent);
  os << indent << "WarpingEnabled: " << m_WarpingEnabled << "\n";
  os << indent << "BlendingEnabled: " << m_BlendingEnabled << "\n";
}

int QuorvaneWarpEngine::Initialize(char const *connection)
{
  int err = WarpEngine::Initialize(connection);
  if (err)
  {
    kvxErrorMacro(<< "Unable to Initialize WarpEngine");
    return err;
  }
  err = this->WarpOff();
  if (err)
  {
    kvxErrorMacro(<< "Unable to Reset Warp Map");
    return err;
  }
  err = this->BlendOff();
  if (err)
  {
    kvxErrorMacro(<< "Unable to Turn Blending Off");
  }
  return err;
}

int QuorvaneWarpEngine::Disconnect()
{
  kvxMessageMacro(<< "Already disconnected.");
  return KVX_SUCCESS;
}

int QuorvaneWarpEngine::SetEngineIndex(int index)
{
  m_HardwareId = index;
  return KVX_SUCCESS;
}

int QuorvaneWarpEngine::GetWarpingEnabled(int &on)
{
  on = m_WarpingEnabled ? 1 : 0;
  return KVX_SUCCESS;
}

int QuorvaneWarpEngine::GetBlendingEnabled(int &on)
{
  on = m_BlendingEnabled ? 1 : 0;
  return KVX_SUCCESS;
}

NetworkDisplay *QuorvaneWarpEngine::GetNetworkDisplay() const
{
  // The remote warping lives in the cluster's display program, which only
  // the network display reaches.
  NetworkDisplay *display =
      NetworkDisplay::GetUseNetworkDisplay() ? dynamic_cast<NetworkDisplay *>(m_Display) : nullptr;
  if (!display || !display->GetRemoteComputers())
  {
    kvxErrorMacro(<< "Quorvane Warp Module only works with Network Display");
    return nullptr;
  }
  return display;
}

int QuorvaneWarpEngine::WarpOn()
{
  NetworkDisplay *display = this->GetNetworkDisplay();
  if (!display)
  {
    return KVX_NOT_IMPLEMENTED;
  }
  int const err = display->GetRemoteComputers()->EnableQuorvaneWarp(m_PortName);
  if (!err)
  {
    m_WarpingEnabled = true;
  }
  return err;
}

int QuorvaneWarpEngine::WarpOff()
{
  NetworkDisplay *display = this->GetNetworkDisplay();
  if (!display)
  {
    return KVX_NOT_IMPLEMENTED;
  }
  int const err = display->GetRemoteComputers()->DisableQuorvaneWarp(m_PortName);
  if (!err)
  {
    m_WarpingEnabled = false;
  }
  return err;
}

int QuorvaneWarpEngine::GetCorners(Vector2 corners[4])
{
  corners[0] = Vector2(0.0f, 0.0f);
  corners[1] = Vector2(1.0f, 0.0f);
  corners[2] = Vector2(0.0f, 1.0f);
  corners[3] = Vector2(1.0f, 1.0f);
  return KVX_SUCCESS;
}

int QuorvaneWarpEngine::Update()
{
  int const err = this->WarpOn();
  if (err)
  {
    return err;
  }
  return this->BlendOn();
}
} // namespace kvx
