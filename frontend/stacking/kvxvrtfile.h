// The stack data: the result of one stacking-correction run for up to four
// projectors, as the calibration engine's result file "StackingData.vrx"
// or an operator's stacking data file (".vrxs", ".vrx", with a "Connection"
// section naming the projectors) holds it. One process-wide instance; each
// read overwrites the projectors it reads.
//
// File: "[Tandemtrim Data File]", "[MasterProjector]", the master number,
// then per projector "[Projector<k>]", the direction flag, columns, rows,
// input width and height, output width and height, four "1" lines and one
// "x<TAB>y" line per point, row after row. Readers skip empty lines and
// lines beginning with ";"; writers end lines in CR LF.
//
//   if (kvx::frontend::ReadStackFile(path) == 0) kvx::frontend::ReadStackConnections(path);
#ifndef kvxvrtfile_h
#define kvxvrtfile_h

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace frontend
{
// The largest grid: its 16-bit sizes in the correction-data block allow
// columns x rows of at most this.
constexpr int32_t MaximumStackPoints = 4091;

struct StackProjector
{
  int16_t Columns = 0;
  int16_t Rows = 0;
  double InputWidth = 0;
  double InputHeight = 0;
  std::vector<double> PointX;
  std::vector<double> PointY;
  std::vector<std::string> PointXText;
  std::vector<std::string> PointYText;
};

struct StackDataRecord
{
  int16_t ResultDirection = 0;
  int16_t ProjectorCount = 0;
  int16_t MasterProjector = 0;
  std::array<StackProjector, 4> Projectors;
  // Entry n - 1 for projector n.
  std::array<std::string, 4> ConnectionAddress;
  std::array<std::string, 4> ConnectionName;
};

StackDataRecord &StackData();

// 0 read and the last section complete; -1 malformed, incomplete or a grid
// beyond the block's limits; -2 the file could not be opened.
int32_t ReadStackFile(std::string const &path);
// The "Connection" section's "IP<n>" and "PJName<n>"; always 0.
int32_t ReadStackConnections(std::string const &path);
// 0 written; -1 after "Failed writing file.".
int32_t WriteStackFile(std::string const &path);
// 0, or -101 (no address for the master), -102 (a computer master that is
// not the last projector), -103 (master number outside 1 to 4).
int32_t CheckStackMaster();
// The grid of projector n for the main window's editing grid: 0; -3 n is
// the master; -6 no such projector; -1 failure.
int32_t LoadStackProjector(int16_t n, std::vector<float> &xs, std::vector<float> &ys);
bool StackMatchesRow(std::string const &address, std::string const &name, int16_t n);
std::string GetStackAddress(int16_t n);
int16_t GetStackMaster();
int16_t GetStackProjectorCount();
int16_t GetResultDirection();
void ResetStackData();
} // namespace frontend
} // namespace kvx

#endif
