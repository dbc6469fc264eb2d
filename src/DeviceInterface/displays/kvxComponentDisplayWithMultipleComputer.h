// kvx::ComponentDisplayWithMultipleComputer is one screen made of the screens
// of several other computers: each computer shows its share (x, y, width,
// height) of the component's picture, reached through the owner's working
// connector with that computer's address.
//
//   auto *wall = kvx::ComponentDisplayWithMultipleComputer::New();
//   wall->SetNumComputer(2);
//   wall->SetDNSAddress(0, "10.0.0.5");
//   wall->SetComputerShare(0, 0, 0, 1024, 768);
#ifndef kvxComponentDisplayWithMultipleComputer_h
#define kvxComponentDisplayWithMultipleComputer_h

#include "kvxComponentDisplay.h"

#include <vector>

namespace kvx
{
class ComponentDisplayWithMultipleComputer : public ComponentDisplay
{
public:
  kvxTypeMacro(ComponentDisplayWithMultipleComputer, ComponentDisplay);
  kvxNewMacro(ComponentDisplayWithMultipleComputer);

  // Room for n computers, addresses null and shares empty; -1 before.
  void SetNumComputer(int const &n);
  int GetNumComputer() const { return m_NumComputer; }
  // Not copied: the computer list owns the strings. Indices outside the
  // computers are refused (logged; null from the getter).
  void SetDNSAddress(int const k, char const *address);
  char const *GetDNSAddress(int const k) const;
  void SetComputerShare(int const k, int const x, int const y, int const width, int const height);

  // The first computer's screen only.
  int Clear() override;
  void DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
                unsigned char const *const color) override;
  int DrawText(wchar_t *text, int const &x, int const &y, unsigned char *const color,
               int const &size) override;
  // Each computer gets its share, cut at the picture's far edges.
  int PushBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1, unsigned const &y1,
                void *pixels) override;
  // 50: the screens are not read back.
  int PullBytes(unsigned const &, unsigned const &, unsigned const &, unsigned const &,
                void *) override
  {
    return KVX_NOT_IMPLEMENTED;
  }

protected:
  ComponentDisplayWithMultipleComputer() = default;
  ~ComponentDisplayWithMultipleComputer() override = default;

  bool IsComputer(int const k) const { return k >= 0 && k < m_NumComputer; }

  int m_NumComputer = -1;
  std::vector<char const *> m_DNSAddresses;
  std::vector<int> m_X;
  std::vector<int> m_Y;
  std::vector<int> m_Width;
  std::vector<int> m_Height;

private:
  kvxNoCopyMacro(ComponentDisplayWithMultipleComputer);
};
} // namespace kvx

#endif
