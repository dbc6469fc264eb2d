#include "kvxComponentDisplayWithMultipleComputer.h"

#include "kvxBorrowedPicture.h"
#include "kvxErrorCode.h"
#include "kvxMonitorCut.h"
#include "kvxRemoteDisplayInterface.h"
#include "kvxSetGet.h"
#include "kvxSmartPointer.h"

namespace kvx
{
void ComponentDisplayWithMultipleComputer::SetNumComputer(int const &n)
{
  m_NumComputer = n < 0 ? 0 : n;
  size_t const count = static_cast<size_t>(m_NumComputer);
  m_DNSAddresses.assign(count, nullptr);
  m_X.assign(count, 0);
  m_Y.assign(count, 0);
  m_Width.assign(count, 0);
  m_Height.assign(count, 0);
}

void ComponentDisplayWithMultipleComputer::SetDNSAddress(int const k, char const *address)
{
  if (!this->IsComputer(k))
  {
    kvxErrorMacro(<< "No computer " << k << " in a component of " << m_NumComputer);
    return;
  }
  m_DNSAddresses[static_cast<size_t>(k)] = address;
}

char const *ComponentDisplayWithMultipleComputer::GetDNSAddress(int const k) const
{
  if (!this->IsComputer(k))
  {
    kvxErrorMacro(<< "No computer " << k << " in a component of " << m_NumComputer);
    return nullptr;
  }
  return m_DNSAddresses[static_cast<size_t>(k)];
}

void ComponentDisplayWithMultipleComputer::SetComputerShare(int const k, int const x, int const y,
                                                            int const width, int const height)
{
  if (!this->IsComputer(k))
  {
    kvxErrorMacro(<< "No computer " << k << " in a component of " << m_NumComputer);
    return;
  }
  size_t const i = static_cast<size_t>(k);
  m_X[i] = x;
  m_Y[i] = y;
  m_Width[i] = width;
  m_Height[i] = height;
}

int ComponentDisplayWithMultipleComputer::Clear()
{
  if (m_NumComputer < 1)
  {
    return KVX_SUCCESS;
  }
  RemoteDisplayInterface *connector = this->GetConnector();
  return connector ? connector->SendClearDisplayToRemoteComputer(m_DNSAddresses[0])
                   : KVX_SPECIFY_METHOD_FOR_REMOTE_DISPLAY_COMMUNICATION;
}

void ComponentDisplayWithMultipleComputer::DrawLine(int const &x0, int const &y0, int const &x1,
                                                    int const &y1, unsigned char const *const color)
{
  RemoteDisplayInterface *connector = m_NumComputer > 0 ? this->GetConnector() : nullptr;
  for (int k = 0; connector && k < m_NumComputer; ++k)
  {
    size_t const i = static_cast<size_t>(k);
    int const dx = m_X[i] + m_BitmapXOffset;
    int const dy = m_Y[i] + m_BitmapYOffset;
    connector->DrawLineOnComponentDisplay(m_DNSAddresses[i], color, x0 + dx, y0 + dy, x1 + dx,
                                          y1 + dy);
  }
}

int ComponentDisplayWithMultipleComputer::DrawText(wchar_t *text, int const &x, int const &y,
                                                   unsigned char *const color, int const &size)
{
  if (m_NumComputer < 1)
  {
    return KVX_SUCCESS;
  }
  RemoteDisplayInterface *connector = this->GetConnector();
  if (!connector)
  {
    return KVX_SPECIFY_METHOD_FOR_REMOTE_DISPLAY_COMMUNICATION;
  }
  std::string narrow = NarrowText(text);
  for (int k = 0; k < m_NumComputer; ++k)
  {
    size_t const i = static_cast<size_t>(k);
    int const err = connector->SendStringToComponentDisplay(
        m_DNSAddresses[i], x + m_X[i] + m_BitmapXOffset, y + m_Y[i] + m_BitmapYOffset, color,
        text ? narrow.data() : nullptr, size);
    if (err)
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int ComponentDisplayWithMultipleComputer::PushBytes(unsigned const &x0, unsigned const &y0,
                                                    unsigned const &x1, unsigned const &y1,
                                                    void *pixels)
{
  if (m_NumComputer < 1)
  {
    return KVX_SUCCESS;
  }
  RemoteDisplayInterface *connector = this->GetConnector();
  if (!connector)
  {
    return KVX_SPECIFY_METHOD_FOR_REMOTE_DISPLAY_COMMUNICATION;
  }
  int const width = static_cast<int>(x1 - x0);
  int const height = static_cast<int>(y1 - y0);
  for (int k = 0; k < m_NumComputer; ++k)
  {
    size_t const i = static_cast<size_t>(k);
    MonitorRect const share =
        monitorcut::ShareOfPicture(m_X[i], m_Y[i], m_Width[i], m_Height[i], width, height);
    if (share.Width() <= 0 || share.Height() <= 0 || share.Left < 0 || share.Top < 0)
    {
      // A share outside the picture has nothing to show.
      continue;
    }
    auto region = SmartPointer<Data2D<unsigned char, 3>>::Take(Data2D<unsigned char, 3>::New());
    if (!region)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    region->SetWidth(share.Width());
    region->SetHeight(share.Height());
    if (int const err = region->Allocate())
    {
      return err;
    }
    monitorcut::CopyRegion(static_cast<unsigned char const *>(pixels), width, share,
                           region->GetDataPointer());
    int const err = connector->SendBitmapToDisplayOnRemoteComputer(
        region, m_DNSAddresses[i], share.Left + m_BitmapXOffset, share.Top + m_BitmapYOffset,
        share.Right + m_BitmapXOffset, share.Bottom + m_BitmapYOffset);
    if (err)
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}
} // namespace kvx
