// The projector-maker configuration the front-end program hands over in
// the registry, read by its static getters.
%{
#include "kvxVYRKXConfiguration.h"
%}

// No projector handed over gives no list, which goes out as an empty array.
%apply std::wstring const *KVX_WSTRING_LIST { std::wstring const *GetAddressesOfProjectors };

namespace kvx
{
class VYRKXConfiguration
{
public:
  static std::wstring const *GetAddressesOfProjectors();
  static int GetNumberOfProjectorAddresses();
  static int GetImageBoundaryType();
  static int GetMasterProjector();
  static int GetRatioWidth();
  static int GetRatioHeight();
  static std::wstring GetOutputFilename();
  static std::wstring GetCamera();
};
} // namespace kvx
