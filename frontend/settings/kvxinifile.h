// The settings file "Tandemtrim.ini" in the folder "Vyr Projector
// Toolchest/Tandemtrim" of the common application data: read once at
// start-up into the settings record, written anew when the main window
// closes. Reading checks every value and takes the key's fallback for one
// it refuses; writing produces the whole file in its fixed order and
// comments, CR LF line ends.
//
//   kvx::frontend::ResetSettings();
//   kvx::frontend::LoadSettings();
//   ...
//   kvx::frontend::SaveSettings();
#ifndef kvxinifile_h
#define kvxinifile_h

#include <cstdint>
#include <ostream>
#include <string>

namespace kvx
{
namespace frontend
{
constexpr char const *SettingsSection = "Tandemtrim";
constexpr char const *DrawWaitSection = "Draw Wait";

// The settings folder (no separator at its end) and the file in it.
std::string SettingsFolder();
std::string SettingsPath();

void LoadSettings();
// True when the file was written.
bool SaveSettings();
void ResetSettings();
// Demo rows: 192.168.0.10 to .13, port 7142, "KX310 Series", 1024 by 768.
void SetDemoSettings();
// 0, or -1 when the read failed part-way.
int32_t ReadSettings(std::string const &path);
bool WriteSettings(std::ostream &out);
// A private-profile text read with a 256-character buffer.
std::string ReadIniText(std::string const &section, std::string const &key,
                        std::string const &defaultText, std::string const &path);
// The wait of the first Draw Wait entry of that panel size, else the
// table's default.
int32_t DrawWaitFor(int32_t width, int32_t height);
} // namespace frontend
} // namespace kvx

#endif
