// kvx::CreateSiliconOptixWarping samples each projector's warp on a regular
// grid as the result-file writer does (reverse by default: for every input
// grid point its output position) and writes each section as the grid text
// file of a Silicon Optix warper with a picture of the grid:
// "<binary dir>../HKT/SiliconOptix-<forward|reverse><n>.txt" and ".tif".
//
//   auto *w = kvx::CreateSiliconOptixWarping::New();
//   w->DuplicateInputs(mainWriter);
//   w->SetScreenSpaceRec(region->GetScreenSpaceRec());
//   int err = w->Update();
//   w->Release();
//
// Sizes and sampling come from the result file's settings ("SampleX",
// "OutputSpaceNumx", ...), never from the front end's registry; the grid's
// spacing is the integer quotient on both axes.
#ifndef kvxCreateSiliconOptixWarping_h
#define kvxCreateSiliconOptixWarping_h

#include "kvxCreateWarpingRepresentation.h"
#include "kvxRectangle.h"

namespace kvx
{
class FrustumTransform;
class RectilinearGrid;

class CreateSiliconOptixWarping : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateSiliconOptixWarping, CreateWarpingRepresentation);
  kvxNewMacro(CreateSiliconOptixWarping);

  void SetScreenSpaceRec(Rectangle const &r) { m_ScreenSpaceRec = r; }
  Rectangle const &GetScreenSpaceRec() const { return m_ScreenSpaceRec; }
  void SetOutputSpaceNumx(int const &n) { m_OutputSpaceNumx = n; }
  int GetOutputSpaceNumx() const { return m_OutputSpaceNumx; }
  int GetOutputSpaceNumy() const { return m_OutputSpaceNumy; }
  int GetInputSpaceNumx() const { return m_InputSpaceNumx; }
  int GetInputSpaceNumy() const { return m_InputSpaceNumy; }
  int GetSampleX() const { return m_SampleX; }
  int GetSampleY() const { return m_SampleY; }

  // Per projector the sections the switches ask for. 0; 149 (custom text)
  // for a sample count below 2 or missing inputs, before any file is
  // written; 3 when a grid file cannot be written; a frustum error.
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

  // Columns x rows points from (originX - 0.5, originY - 0.5) across
  // width x height, both spacings integer quotients. Null for fewer than 2
  // columns or rows.
  static RectilinearGrid *CreateRectilinearGrid(int const &originX, int const &originY,
                                                int const &columns, int const &rows,
                                                int const &width, int const &height);
  Vector2 TransformOutputSpaceToFrustumView(FrustumTransform const *transform,
                                            Vector2 const &point) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CreateSiliconOptixWarping();
  ~CreateSiliconOptixWarping() override;

  // What the sample counts are called in messages.
  char const *m_SampleXKey = "SampleX";
  char const *m_SampleYKey = "SampleY";

  Rectangle m_ScreenSpaceRec{-43.0f, -43.0f, -43.0f, -43.0f};
  int m_InputSpaceNumx = 1024;
  int m_InputSpaceNumy = 768;
  int m_OutputSpaceNumx = 1024;
  int m_OutputSpaceNumy = 768;
  int m_SampleX = 33;
  int m_SampleY = 25;
  int m_Forward = 0;
  int m_Reverse = 1;
  int m_UseSiliconOptixFrustumView = 0;

  kvxNoCopyMacro(CreateSiliconOptixWarping);
};
} // namespace kvx

#endif
