// The correction-data block and the main window's operations that send it:
// a 185-byte leading header and a "TGD0" block carrying one target position
// for every point of the editing grid (217 + 8 N bytes, big-endian, points
// column after column, all x then all y), built from the main window's grid
// lists and sent into the projector's correction memory. LoadFileQWT sends
// one row's projector its section of a result or stacking data file.
//
//   std::vector<uint8_t> block = kvx::frontend::BuildCorrectionBlock(true);
//   int16_t code = kvx::frontend::LoadFileQWT(1, "VRX", resultPath, generated);
#ifndef kvxCorrectionData_h
#define kvxCorrectionData_h

#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace frontend
{
// The most points a block that fits the transfer frame carries
// (217 + 8 N + 11 <= 4101).
constexpr int32_t MaximumSentPoints = 484;
// LoadFileQWT's code for a grid that cannot be sent.
constexpr int16_t GridNotSendable = -7;

void BuildGridAxes(int16_t &columns, int16_t &rows);
void BuildGridBase();
void ResetEditingPoints();
void FillRegularGrid();
bool SetDefaultEditingGrid(int ignored, bool &result);
void ConvertGridForProjector(bool convert);
// Whether the editing grid can be sent: at least 2 columns and rows, at
// most MaximumSentPoints points.
bool GridFitsTransfer(int16_t columns, int16_t rows);
// The block of the editing grid (after ConvertGridForProjector); empty for
// a grid that cannot be sent.
std::vector<uint8_t> BuildCorrectionBlock(bool convert);
// True (-1) when the projector took the block, False (0) when not.
int16_t data_sumbit(bool convert);
// The path's extension in upper case ("" without one).
std::string UpperExtension(std::string const &path);
int16_t PreLoadFileQWT(std::string const &path, bool &generated);
// 0 sent; -1 corrupted, -2 missing, -3 the master, -4 not sent (the
// projector could not be reached, is not on or refused the block), -5 the
// extension, -6 no such projector, -7 a grid that cannot be sent.
int16_t LoadFileQWT(int16_t row, std::string const &extension, std::string const &path,
                    bool &generated);
} // namespace frontend
} // namespace kvx

#endif
