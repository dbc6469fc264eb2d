// The front end's projector communication: one connection at a time
// through the projector control library, frames the front end builds
// itself (checksum included) sent through its pass-through function, and
// every failure told to the operator here with the projector-error box, so
// callers see only success or failure. The connection's fields and the
// results kept for the workflow live in the settings record.
//
//   if (kvx::frontend::Connect()) { kvx::frontend::GetPanelResolution(w, h);
//   kvx::frontend::Disconnect(); }
#ifndef kvxVMKcom_h
#define kvxVMKcom_h

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvx
{
namespace frontend
{
// Reported failure: nothing was sent.
constexpr int32_t AlreadyReported = -1000;
// The pass-through function takes frames of 1 to this many bytes.
constexpr int32_t MaximumFrameLength = 4101;

// The shared frame buffers: the frame to send (its first SendLength bytes)
// and the whole reply frame of the last pass-through.
std::vector<uint8_t> &SendBuffer();
int16_t &SendLength();
std::vector<uint8_t> const &ReplyBuffer();
int32_t ReplyLength();

// Shown when a LAN connection has no address (the projector search); the
// address may be set meanwhile.
void SetProjectorSearchHost(std::function<void()> host);

bool Connect();
bool OpenConnection();
void Disconnect();
bool SetAckTimeout(int32_t timeOut);

int32_t GetModelInformation(int32_t &a, int32_t &b, int32_t &c, int32_t &d);
int32_t GetPanelResolution(int32_t &width, int32_t &height);
int32_t GetScreenType(int32_t &value);
int32_t SetScreenType(int32_t value);
int32_t GetProjectorName(std::string &name);
int32_t GetInputTerminal(int32_t &terminal);
int32_t SelectInputTerminal(int32_t terminal);
bool ReadCorrectionMode(bool checked);
bool WriteCorrectionMode();
bool SendCorrectionData(std::vector<uint8_t> const &block);
bool ResetGeometricCorrection();
int32_t ReadSourceDisplay(bool &on);
int32_t WriteSourceDisplay(bool on);
int32_t SetPictureMute(bool on);

int32_t SendChecked(int32_t timeOut);
bool IsPoweredOn(int32_t timeOut);
bool CheckPowerOn();
int32_t HasGeometricCorrection(int32_t timeOut, bool &found);
int32_t HasKeystoneCorrection(int32_t timeOut, bool &found);
int32_t ScreenTypeDiffers(int32_t timeOut, bool &differs, int32_t expected);
int32_t WriteScreenType(int32_t timeOut, int32_t value);

// False at once while no connection is open.
bool ReadCorrectionModeIfConnected(bool checked);
bool WriteCorrectionModeIfConnected();
bool SendCorrectionDataIfConnected(std::vector<uint8_t> const &block);
bool ResetGeometricCorrectionIfConnected();
bool SetPictureMuteIfConnected(bool on);
int32_t SourceDisplayOn();
int32_t SourceDisplayOff();
} // namespace frontend
} // namespace kvx

#endif
