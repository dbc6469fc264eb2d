// The projector command functions: each sends one or a few frames of the
// command table through the link and turns the reply data into the
// caller's outputs (null outputs are not written). Decoders read only the
// bytes that the reply carried; offsets past a short reply read as 0.
// Copies into caller buffers are bounded by the sizes the C header states
// (InputTerminalInformationSize and the others below); a count or text that
// does not fit, or that the reply does not carry, gives -9 and nothing is
// copied.
//
//   int state = 0;
//   int result = kvx::helmlink::GetRunningStatus(link, handle, &state, nullptr, nullptr, nullptr);
#ifndef kvxProjectorCommands_h
#define kvxProjectorCommands_h

#include <cstdint>
#include <string>

namespace kvx
{
namespace helmlink
{
class ProjectorLink;

constexpr int InputTerminalInformationSize = 255;
constexpr int InputTerminalNameSize = 256;
constexpr int TextBufferSize = 256;
constexpr int SourceTextSize = 15;
constexpr int SourceRecordSize = 7;
constexpr int ErrorStatusSize = 12;
constexpr int SettingRecordSize = 48;
constexpr int SensorPictureSize = 972;
constexpr int MaxProjectorName = 48;

// The kind byte K and state byte S (00 C0, or 00 BF {00} on DDC/CI); the
// exchange's result.
int ReadKindAndState(ProjectorLink &link, int handle, int &kind, int &state);

int SetPower(ProjectorLink &link, int handle, int state);
int SetInput(ProjectorLink &link, int handle, int terminal);
int SetPictureMute(ProjectorLink &link, int handle, int state);
int SetSoundMute(ProjectorLink &link, int handle, int state);
int SetOsdMute(ProjectorLink &link, int handle, int state);
int SetGain(ProjectorLink &link, int handle, int item, int second, int third, int value);
int GetStatus(ProjectorLink &link, int handle, int *o1, int *o2, int *o3, int *o4, int *o5);
int GetRunningStatus(ProjectorLink &link, int handle, int *o1, int *o2, int *o3, int *o4);
int GetGain(ProjectorLink &link, int handle, int item, int second, std::uint16_t *o4,
            std::uint16_t *o5, std::uint16_t *o6, int *o7);
int GetGain2(ProjectorLink &link, int handle, int item, int second, std::uint16_t *o4,
             std::uint16_t *o5, std::uint16_t *o6, int *o7, int *o8, std::uint16_t *o9);
int GetHourMeter(ProjectorLink &link, int handle, int *o1, int *o2, int *o3, int *o4, int *o5);
int GetSourceInformation(ProjectorLink &link, int handle, char *text, std::uint8_t *record1,
                         std::uint8_t *record2, int *o4, int *o5, int *o6, int *o7);
int GetSourceInformation2(ProjectorLink &link, int handle, int terminal, char *text, char *a4,
                          char *a5, char *a6);
int GetErrorStatus(ProjectorLink &link, int handle, std::uint8_t *buffer);
int GetPjSettingInformation(ProjectorLink &link, int handle, std::uint8_t *record);
int GetInputTerminalInformation(ProjectorLink &link, int handle, std::uint8_t *buffer);
int GetInputTerminalName(ProjectorLink &link, int handle, int a, int b, std::uint8_t *buffer);
int GetUsageInformation(ProjectorLink &link, int handle, int *o1, int *o2, int *o3, int *o4,
                        int *o5, int *o6);
int GetProjectorName(ProjectorLink &link, int handle, char *buffer);
int SetProjectorName(ProjectorLink &link, int handle, char const *name);
int SetViewerControl(ProjectorLink &link, int handle, int mode);
int SetImageSensorControl(ProjectorLink &link, int handle, int value);
int GetImageSensorInformation(ProjectorLink &link, int handle, std::uint8_t *value);
int GetImageSensorPicture(ProjectorLink &link, int handle, int selector, std::uint16_t *a,
                          std::uint16_t *b, std::uint8_t *buffer);
int GetLampTimeInformation(ProjectorLink &link, int handle, int lamp, int *o1, int *o2, int *o3);
int GetTestPatternInformation(ProjectorLink &link, int handle, int *value);

// The polarity text of a signal: "---" unless the kind is 1, 4 or 6, else
// "H:(+)", "H:(-)" or "H:( )" followed by " V:(+)", " V:(-)" or " V:( )".
std::string PolarityText(int kind, int horizontal, int vertical);
} // namespace helmlink
} // namespace kvx

#endif
