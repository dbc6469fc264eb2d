#include "kvxRenderWindow.h"

namespace kvx
{
RenderWindow::RenderWindow()
{
  m_DoubleBuffer = 1;
}

RenderWindow::~RenderWindow()
{
  delete[] m_AccumulationBuffer;
  m_AccumulationBuffer = nullptr;
  delete[] m_ResultFrame;
  m_ResultFrame = nullptr;
}

void RenderWindow::Render()
{
  if (m_InAbortCheck || m_InRender)
  {
    return;
  }
  m_AbortRender = 0;
  m_NeverRendered = 0;
  m_InRender = 0;
}

void RenderWindow::CopyResultFrame()
{
  if (m_ResultFrame)
  {
    int *size = this->GetSize();
    this->SetPixelData(0, 0, size[0] - 1, size[1] - 1, m_ResultFrame, !m_DoubleBuffer);
  }
  this->Frame();
}

void RenderWindow::SetStereoCapableWindow(int v)
{
  if (m_StereoCapableWindow != v)
  {
    m_StereoCapableWindow = v;
    this->Modified();
  }
}

void RenderWindow::SetStereoRender(int v)
{
  if (v == m_StereoRender)
  {
    return;
  }
  if (!m_StereoCapableWindow && m_StereoType == StereoCrystalEyes)
  {
    return;
  }
  m_StereoRender = v;
  this->Modified();
}

void RenderWindow::SetSubFrames(int n)
{
  if (m_SubFrames != n)
  {
    m_SubFrames = n;
    if (m_CurrentSubFrame >= n)
    {
      m_CurrentSubFrame = 0;
    }
    this->Modified();
  }
}

char const *RenderWindow::GetStereoTypeAsString() const
{
  switch (m_StereoType)
  {
  case StereoCrystalEyes:
    return "CrystalEyes";
  case StereoRedBlue:
    return "RedBlue";
  case StereoLeft:
    return "Left";
  case StereoRight:
    return "Right";
  case StereoDresden:
    return "DresdenDisplay";
  case StereoAnaglyph:
    return "Anaglyph";
  default:
    return "";
  }
}

void RenderWindow::PrintSelf(std::ostream &os, Indent indent) const
{
  auto onOff = [](int v) { return v ? "On" : "Off"; };
  this->Superclass::PrintSelf(os, indent);
  os << indent << "Borders: " << onOff(m_Borders) << "\n";
  os << indent << "IsPicking: " << onOff(m_IsPicking) << "\n";
  os << indent << "Double Buffer: " << onOff(m_DoubleBuffer) << "\n";
  os << indent << "Full Screen: " << onOff(m_FullScreen) << "\n";
  os << indent << "Renderers:\n";
  os << indent << "Stereo Capable Window Requested: " << (m_StereoCapableWindow ? "Yes" : "No")
     << "\n";
  os << indent << "Stereo Render: " << onOff(m_StereoRender) << "\n";
  os << indent << "Point Smoothing: " << onOff(m_PointSmoothing) << "\n";
  os << indent << "Line Smoothing: " << onOff(m_LineSmoothing) << "\n";
  os << indent << "Polygon Smoothing: " << onOff(m_PolygonSmoothing) << "\n";
  os << indent << "Anti Aliased Frames: " << m_AAFrames << "\n";
  os << indent << "Abort Render: " << m_AbortRender << "\n";
  os << indent << "Current Cursor: " << m_CurrentCursor << "\n";
  os << indent << "Desired Update Rate: " << m_DesiredUpdateRate << "\n";
  os << indent << "Focal Depth Frames: " << m_FDFrames << "\n";
  os << indent << "In Abort Check: " << m_InAbortCheck << "\n";
  os << indent << "NeverRendered: " << m_NeverRendered << "\n";
  os << indent << "Motion Blur Frames: " << m_SubFrames << "\n";
  os << indent << "Swap Buffers: " << onOff(m_SwapBuffers) << "\n";
  os << indent << "Stereo Type: " << this->GetStereoTypeAsString() << "\n";
  os << indent << "Number of Layers: " << m_NumberOfLayers << "\n";
  os << indent << "AccumulationBuffer Size " << m_AccumulationBufferSize << "\n";
  os << indent << "AlphaBitPlanes: " << onOff(m_AlphaBitPlanes) << "\n";
  os << indent << "AnaglyphColorSaturation: " << m_AnaglyphColorSaturation << "\n";
  os << indent << "AnaglyphColorMask: " << m_AnaglyphColorMask[0] << " , " << m_AnaglyphColorMask[1]
     << "\n";
}
} // namespace kvx
