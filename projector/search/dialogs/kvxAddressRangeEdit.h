// kvx::lanscout::AddressRangeEdit is the address widget the address and the
// setting dialogs share: the single/range choice, the start address, the end
// octet (digits only) and the start's first three octets shown before it.
// The end octet and its labels are enabled for a range only. The dialog
// gives the captions and hears of a change of choice or address through
// OnChoice and OnAddress, set before Watch.
//
//   auto *range = new AddressRangeEdit({single, rangeText, start, end}, this);
//   range->OnChoice = [this] { ... }; range->Watch();
//   uint32_t last = RangeEnd(range->Address()->Address(), range->EndOctet()->text());
#ifndef kvxAddressRangeEdit_h
#define kvxAddressRangeEdit_h

#include "kvxIpAddressEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

namespace kvx
{
namespace lanscout
{
class AddressRangeEdit : public QWidget
{
public:
  struct Captions
  {
    QString Single;
    QString Range;
    QString Start;
    QString End;
  };

  explicit AddressRangeEdit(Captions const &captions, QWidget *parent = nullptr);

  // Shows the choice and the address once, then follows the controls.
  void Watch();

  QRadioButton *Single() const { return m_Single; }
  QRadioButton *Range() const { return m_Range; }
  IpAddressEdit *Address() const { return m_Address; }
  QLineEdit *EndOctet() const { return m_EndOctet; }
  QLabel *Octet(int index) const { return m_Octets[static_cast<std::size_t>(index)]; }

  // After the enabling of the choice, and after the octet labels.
  std::function<void()> OnChoice;
  std::function<void()> OnAddress;

private:
  void ShowChoice();
  void AddressChanged();

  QRadioButton *m_Single = nullptr;
  QRadioButton *m_Range = nullptr;
  IpAddressEdit *m_Address = nullptr;
  QLineEdit *m_EndOctet = nullptr;
  QLabel *m_EndLabel = nullptr;
  std::array<QLabel *, 3> m_Octets{};
};

// The range rule of the address and setting dialogs: an end octet of 1 to
// 255, not below the start's last octet, and a start whose first three
// octets are not all 255. The end address (network byte order) or 0.
uint32_t RangeEnd(uint32_t start, QString const &endOctet);
} // namespace lanscout
} // namespace kvx

#endif
