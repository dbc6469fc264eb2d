// kvx::CreateSiliconOptixWhiteHorseWarping samples each projector's warp on a
// regular grid, both ways (forward: output grid to input positions;
// reverse: input grid to output positions), and writes each grid as the
// text file a WhiteHorse warper loads, with a picture of the grid:
// "<binary dir>../HKT/SiliconOptix-<forward|reverse><n>.txt" and ".bmp".
// Its static reader and writer of the grid text file serve every Silicon
// Optix writer.
//
//   auto *w = kvx::CreateSiliconOptixWhiteHorseWarping::New();
//   w->DuplicateInputs(mainWriter);
//   w->SetScreenSpaceRec(region->GetScreenSpaceRec());
//   int err = w->Update();
//   w->Release();
//
// Sizes and sampling come from "WhiteHorse_OutputSpaceNumx/y" and
// "WhiteHorse_SampleX/Y"; the input size equals the output size.
#ifndef kvxCreateSiliconOptixWhiteHorseWarping_h
#define kvxCreateSiliconOptixWhiteHorseWarping_h

#include "kvxCreateWarpingRepresentation.h"
#include "kvxRectangle.h"

#include <string>

namespace kvx
{
class RectilinearGrid;

class CreateSiliconOptixWhiteHorseWarping : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateSiliconOptixWhiteHorseWarping, CreateWarpingRepresentation);
  kvxNewMacro(CreateSiliconOptixWhiteHorseWarping);

  void SetScreenSpaceRec(Rectangle const &r) { m_ScreenSpaceRec = r; }
  Rectangle const &GetScreenSpaceRec() const { return m_ScreenSpaceRec; }
  int GetInputSpaceNumx() const { return m_InputSpaceNumx; }
  int GetInputSpaceNumy() const { return m_InputSpaceNumy; }
  int GetOutputSpaceNumx() const { return m_OutputSpaceNumx; }
  int GetOutputSpaceNumy() const { return m_OutputSpaceNumy; }
  int GetSampleX() const { return m_SampleX; }
  int GetSampleY() const { return m_SampleY; }

  // Per projector a forward and a reverse grid. 0; 149 (custom text) for a
  // sample count below 2 or missing inputs, before any file is written; 3
  // when a grid file cannot be written.
  int Update() override;

  // Writes the picture and the grid text file of one section.
  virtual int WriteWarpingFile(int const &fileNumber, int const &direction,
                               RectilinearGrid const &grid, DataArray<Vector2> const &points,
                               int const &inputWidth, int const &inputHeight,
                               int const &outputWidth, int const &outputHeight);

  int Forward(int const &projector, int const &left, int const &top, int const &width,
              int const &height, int const &inputWidth, int const &inputHeight,
              int const &outputWidth, int const &outputHeight, TriangleMesh const &inputSpaceMesh,
              DataArray<Vector2> const &screenPoints, Rectangle const &screenRectangle);
  int Reverse(int const &projector, int const &left, int const &top, int const &width,
              int const &height, int const &inputWidth, int const &inputHeight,
              int const &outputWidth, int const &outputHeight, TriangleMesh const &inputSpaceMesh,
              DataArray<Vector2> const &screenPoints, Rectangle const &screenRectangle);

  // The grid text file: direction, rows, columns, the four sizes, four
  // lines "1", then "x y" per grid point in grid order. 0, or 3 when it
  // cannot be written.
  static int WriteWarpingFile(char const *path, int const &direction, RectilinearGrid const &grid,
                              DataArray<Vector2> const &points, int const &inputWidth,
                              int const &inputHeight, int const &outputWidth,
                              int const &outputHeight);
  // Reads such a file back; the grid starts at (0, 0) with spacings input
  // size / (count - 1) in integers. 0; 1 when it cannot be opened, has fewer
  // than 2 columns or rows, counts it cannot hold, or a point that cannot be
  // read (then grid and points are left as they were).
  static int ReadWarpingFile(char const *path, int &direction, RectilinearGrid *grid,
                             DataArray<Vector2> *points, int &inputWidth, int &inputHeight,
                             int &outputWidth, int &outputHeight);
  // A 1400 x 1050 picture of the sampled grid, written by extension.
  static void VisualizeWarping(char const *path, RectilinearGrid const &grid,
                               DataArray<Vector2> const &points, int const &direction);
  // The WhiteHorse sizes and sample counts from their settings.
  static void ReadSettings(int &outputWidth, int &outputHeight, int &samplesX, int &samplesY);
  // "<binary dir>../HKT/SiliconOptix-<forward|reverse><n><extension>".
  static std::string SectionFileName(int const &fileNumber, int const &direction,
                                     char const *extension, char const *name = "SiliconOptix");

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // Diagnostics of a forward and a reverse grid file pair, shared by every
  // Silicon Optix writer. TestForwardReverse reads "siliconoptix-forward0.txt"
  // and "siliconoptix-reverse0.txt" of the temporary root and compares them;
  // 0, or 1 when either cannot be read.
  static int TestForwardReverse();
  // Runs every forward sample (output grid point g to input point f)
  // through the triangles of the reverse grid (input grid to output points)
  // and logs "Texture Input: " g and "Texture For/Res: " f and the point
  // it comes back to, or " outside" when f lies off the reverse grid. The
  // largest distance between g and its round trip; -1 when no sample came
  // back.
  static float DoComparison(RectilinearGrid const &forwardGrid, DataArray<Vector2> const &forward,
                            RectilinearGrid const &reverseGrid, DataArray<Vector2> const &reverse);

protected:
  CreateSiliconOptixWhiteHorseWarping();
  ~CreateSiliconOptixWhiteHorseWarping() override;

  Rectangle m_ScreenSpaceRec{-43.0f, -43.0f, -43.0f, -43.0f};
  int m_InputSpaceNumx = 1024;
  int m_InputSpaceNumy = 768;
  int m_OutputSpaceNumx = 1024;
  int m_OutputSpaceNumy = 768;
  int m_SampleX = 33;
  int m_SampleY = 25;

  kvxNoCopyMacro(CreateSiliconOptixWhiteHorseWarping);
};
} // namespace kvx

#endif
