// kvx::lanscout::IpAddressEdit is the address control of the library's
// dialogs: four fields of up to three digits (a value above 255 reads as
// 255), and the address they hold. An address is valid with all four fields
// filled, a first octet neither 0 nor 127 (127 is taken while loopback is
// searched: KVX_SEARCH_LOOPBACK=1), and not 255.255.255.255.
//
//   IpAddressEdit edit; edit.SetAddress(htonl(0xC0A80001));
//   if (edit.Valid()) start = edit.Address();
#ifndef kvxIpAddressEdit_h
#define kvxIpAddressEdit_h

#include <QLineEdit>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

namespace kvx
{
namespace lanscout
{
class IpAddressEdit : public QWidget
{
public:
  explicit IpAddressEdit(QWidget *parent = nullptr);

  // Network byte order; empty fields read as 0.
  uint32_t Address() const;
  void SetAddress(uint32_t address);
  bool Filled() const;
  bool Valid() const;
  // Octet 0 ... 3, or -1 for an empty field.
  int Octet(int index) const;
  QLineEdit *Field(int index) const { return m_Fields[static_cast<std::size_t>(index)]; }
  // "a.b.c.d" into the four fields (the tests type with it).
  void SetText(QString const &text);

  // Called on every change of a field.
  std::function<void()> OnChanged;

private:
  std::array<QLineEdit *, 4> m_Fields{};
};

// The rule of both address controls, for an address in network byte order.
bool ValidSearchAddress(uint32_t address);
} // namespace lanscout
} // namespace kvx

#endif
