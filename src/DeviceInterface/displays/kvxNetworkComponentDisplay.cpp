#include "kvxNetworkComponentDisplay.h"

#include "kvxBorrowedPicture.h"
#include "kvxErrorCode.h"
#include "kvxRemoteDisplayInterface.h"
#include "kvxSmartPointer.h"

namespace kvx
{
int NetworkComponentDisplay::Clear()
{
  RemoteDisplayInterface *connector = this->GetConnector();
  return connector ? connector->SendClearDisplayToRemoteComputer(m_DNSAddress)
                   : KVX_SPECIFY_METHOD_FOR_REMOTE_DISPLAY_COMMUNICATION;
}

void NetworkComponentDisplay::DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
                                       unsigned char const *const color)
{
  if (RemoteDisplayInterface *connector = this->GetConnector())
  {
    connector->DrawLineOnComponentDisplay(m_DNSAddress, color, x0 + m_BitmapXOffset,
                                          y0 + m_BitmapYOffset, x1 + m_BitmapXOffset,
                                          y1 + m_BitmapYOffset);
  }
}

int NetworkComponentDisplay::DrawText(wchar_t *text, int const &x, int const &y,
                                      unsigned char *const color, int const &size)
{
  RemoteDisplayInterface *connector = this->GetConnector();
  if (!connector)
  {
    return KVX_SPECIFY_METHOD_FOR_REMOTE_DISPLAY_COMMUNICATION;
  }
  std::string narrow = NarrowText(text);
  return connector->SendStringToComponentDisplay(m_DNSAddress, x + m_BitmapXOffset,
                                                 y + m_BitmapYOffset, color,
                                                 text ? narrow.data() : nullptr, size);
}

int NetworkComponentDisplay::PushBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1,
                                       unsigned const &y1, void *pixels)
{
  RemoteDisplayInterface *connector = this->GetConnector();
  if (!connector)
  {
    return KVX_SPECIFY_METHOD_FOR_REMOTE_DISPLAY_COMMUNICATION;
  }
  int const width = static_cast<int>(x1 - x0);
  int const height = static_cast<int>(y1 - y0);
  auto picture = SmartPointer<BorrowedPicture>::Take(BorrowedPicture::New(width, height, pixels));
  if (!picture)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  return connector->SendBitmapToDisplayOnRemoteComputer(picture, m_DNSAddress, m_BitmapXOffset,
                                                        m_BitmapYOffset, m_BitmapXOffset + width,
                                                        m_BitmapYOffset + height);
}

int NetworkComponentDisplay::PullBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1,
                                       unsigned const &y1, void *pixels)
{
  RemoteDisplayInterface *connector = this->GetConnector();
  if (!connector)
  {
    return KVX_SPECIFY_METHOD_FOR_REMOTE_DISPLAY_COMMUNICATION;
  }
  auto picture = SmartPointer<BorrowedPicture>::Take(
      BorrowedPicture::New(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), pixels));
  if (!picture)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  return connector->GetFullComponentScreenBitmapFromItsDisplay(picture, m_DNSAddress);
}
} // namespace kvx
