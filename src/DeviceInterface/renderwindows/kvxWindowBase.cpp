#include "kvxWindowBase.h"

#include "kvxLog.h"

#include <cstring>
#include <sstream>

namespace kvx
{
namespace
{
char *CopyName(char const *name)
{
  if (!name)
  {
    return nullptr;
  }
  size_t const n = std::strlen(name);
  char *copy = new char[n + 1];
  std::memcpy(copy, name, n + 1);
  return copy;
}
} // namespace

WindowBase::WindowBase()
{
  m_WindowName = CopyName("Quorvane Display");
}

WindowBase::~WindowBase()
{
  delete[] m_WindowName;
}

void WindowBase::SetPosition(int x, int y)
{
  if (m_Position[0] != x || m_Position[1] != y)
  {
    m_Position[0] = x;
    m_Position[1] = y;
    this->Modified();
  }
}

int *WindowBase::GetSize()
{
  m_TileSize[0] = m_Size[0] * m_TileScale[0];
  m_TileSize[1] = m_Size[1] * m_TileScale[1];
  return m_TileSize;
}

void WindowBase::SetSize(int width, int height)
{
  if (m_Size[0] != width || m_Size[1] != height)
  {
    m_Size[0] = width;
    m_Size[1] = height;
    this->Modified();
  }
}

void WindowBase::SetWindowName(char const *name)
{
  std::ostringstream msg;
  msg << ": Debug: In " << SourceTag(__FILE__) << ", line " << __LINE__ << "\n"
      << this->GetClassName() << " (" << static_cast<void const *>(this) << "): setting "
      << (m_WindowName ? m_WindowName : "(null)") << " to " << (name ? name : "(null)") << "\n\n";
  OutputWindowReportMessage(msg.str().c_str());
  if (m_WindowName && name && std::strcmp(m_WindowName, name) == 0)
  {
    return;
  }
  delete[] m_WindowName;
  m_WindowName = CopyName(name);
  this->Modified();
}

void WindowBase::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  os << indent << "Erase: " << (m_Erase ? "On" : "Off") << "\n";
  if (m_WindowName)
  {
    os << indent << "Window Name: " << m_WindowName << "\n";
  }
  else
  {
    os << indent << "Window Name: (none)\n";
  }
  os << indent << "Position: (" << m_Position[0] << ", " << m_Position[1] << ")\n";
  os << indent << "Size: (" << m_Size[0] << ", " << m_Size[1] << ")\n";
  os << indent << "Mapped: " << m_Mapped << "\n";
  os << indent << "OffScreenRendering: " << m_OffScreenRendering << "\n";
  os << indent << "Double Buffered: " << m_DoubleBuffer << "\n";
  os << indent << "DPI: " << m_DPI << "\n";
  os << indent << "TileScale: (" << m_TileScale[0] << ", " << m_TileScale[1] << ")\n";
  os << indent << "TileViewport: (" << m_TileViewport[0] << ", " << m_TileViewport[1] << ", "
     << m_TileViewport[2] << ", " << m_TileViewport[3] << ")\n";
}
} // namespace kvx
