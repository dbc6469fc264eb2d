#include "kvxGDILocalComponentDisplay.h"

#include "kvxErrorCode.h"

namespace kvx
{
int GDILocalComponentDisplay::Clear()
{
  Display *local = this->GetLocalDisplay();
  return local ? local->Clear() : KVX_FAILURE;
}

void GDILocalComponentDisplay::DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
                                        unsigned char const *const color)
{
  if (Display *local = this->GetLocalDisplay())
  {
    local->DrawLine(x0 + m_BitmapXOffset, y0 + m_BitmapYOffset, x1 + m_BitmapXOffset,
                    y1 + m_BitmapYOffset, color);
  }
}

int GDILocalComponentDisplay::DrawText(wchar_t *text, int const &x, int const &y,
                                       unsigned char *const color, int const &size)
{
  Display *local = this->GetLocalDisplay();
  return local ? local->DrawText(text, x + m_BitmapXOffset, y + m_BitmapYOffset, color, size)
               : KVX_FAILURE;
}

int GDILocalComponentDisplay::PushBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1,
                                        unsigned const &y1, void *pixels)
{
  Display *local = this->GetLocalDisplay();
  unsigned const dx = static_cast<unsigned>(m_BitmapXOffset);
  unsigned const dy = static_cast<unsigned>(m_BitmapYOffset);
  return local ? local->PushBytes(x0 + dx, y0 + dy, x1 + dx, y1 + dy, pixels) : KVX_FAILURE;
}

int GDILocalComponentDisplay::PullBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1,
                                        unsigned const &y1, void *pixels)
{
  Display *local = this->GetLocalDisplay();
  unsigned const dx = static_cast<unsigned>(m_BitmapXOffset);
  unsigned const dy = static_cast<unsigned>(m_BitmapYOffset);
  return local ? local->PullBytes(x0 + dx, y0 + dy, x1 + dx, y1 + dy, pixels) : KVX_FAILURE;
}
} // namespace kvx
