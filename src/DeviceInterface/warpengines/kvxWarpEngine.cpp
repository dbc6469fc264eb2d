#include "kvxWarpEngine.h"

#include "kvxDisplay.h"

#include <cstring>

namespace kvx
{
namespace
{
// Copies a bounded name whole, or refuses it: names are never truncated.
bool CopyName(char *destination, char const *name)
{
  if (!name || std::strlen(name) > static_cast<size_t>(WarpEngine::MaxNameLength))
  {
    return false;
  }
  std::strcpy(destination, name);
  return true;
}
} // namespace

WarpEngine::WarpEngine()
{
  m_FileName[0] = '\0';
  for (auto &name : m_FileNames)
  {
    name[0] = '\0';
  }
  m_PortName[0] = '\0';
}

WarpEngine::~WarpEngine()
{
  ReleaseCountedObject(m_Display);
}

int WarpEngine::Initialize(char const *connection)
{
  if (!CopyName(m_PortName, connection))
  {
    m_IsInitialized = false;
    return KVX_FAILURE;
  }
  m_IsInitialized = true;
  return KVX_SUCCESS;
}

int WarpEngine::TuneMeshInTextureSpace(char const *)
{
  return KVX_NOT_IMPLEMENTED;
}

int WarpEngine::Update()
{
  return KVX_NOT_IMPLEMENTED;
}

void WarpEngine::SetDisplay(Display *display)
{
  SetCountedObject(m_Display, display);
}

int WarpEngine::SetFileName(char const *name)
{
  return CopyName(m_FileName, name) ? KVX_SUCCESS : KVX_FILE_NOT_FOUND;
}

int WarpEngine::SetFileName(char const *name, int i)
{
  if (i < 0 || i >= NumColorFileNames)
  {
    return KVX_FILE_NOT_FOUND;
  }
  return CopyName(m_FileNames[i], name) ? KVX_SUCCESS : KVX_FILE_NOT_FOUND;
}

char const *WarpEngine::GetFileName(int i) const
{
  return i >= 0 && i < NumColorFileNames ? m_FileNames[i] : nullptr;
}
} // namespace kvx
