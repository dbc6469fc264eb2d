// kvx::CreateVYRKXSiliconOptixWarping writes the result file of a stacking
// correction ("StackingData.vrx"), which the front end turns into each
// projector's correction data: a header naming the master projector, then
// per projector a section with a grid of sample points over the projector's
// input signal and, for each, where that input pixel goes in the output
// image (the screen-space rectangle scaled to the output size; on a curved
// screen whose points were not fused into screen space, the content of the
// form-mapped texture mesh scaled to the output size).
//
//   auto *w = kvx::CreateVYRKXSiliconOptixWarping::New();
//   w->DuplicateInputs(mainWriter);
//   w->SetScreenSpaceRec(region->GetScreenSpaceRec());
//   w->SetOutputFileName(path);          // the front end's full path
//   w->SetImageBoundary(boundaryType);
//   int err = w->Update();               // the old file stays on an error
//   w->Release();
//
// Sizes come from the settings, then from the front end's registry values
// "ResolutionX"/"ResolutionY"; the sampling from "SampleX"/"SampleY".
// Lines end in CR LF and numbers use "." whatever the locale.
#ifndef kvxCreateVYRKXSiliconOptixWarping_h
#define kvxCreateVYRKXSiliconOptixWarping_h

#include "kvxCreateWarpingRepresentation.h"
#include "kvxRectangle.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"

#include <string>

namespace kvx
{
class FrustumTransform;
class RectilinearGrid;

class CreateVYRKXSiliconOptixWarping : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateVYRKXSiliconOptixWarping, CreateWarpingRepresentation);
  kvxNewMacro(CreateVYRKXSiliconOptixWarping);

  // The registry key of the front end's settings (current user).
  static constexpr char const *FrontEndKey = "Software\\Vyr Projector Toolchest\\Tandemtrim";

  // The result file's full path (written as UTF-8 on this platform).
  void SetOutputFileName(std::wstring const &name) { m_OutputFileName = name; }
  std::wstring const &GetOutputFileName() const { return m_OutputFileName; }
  void SetScreenSpaceRec(Rectangle const &r) { m_ScreenSpaceRec = r; }
  Rectangle const &GetScreenSpaceRec() const { return m_ScreenSpaceRec; }
  void SetImageBoundary(int const &type) { m_ImageBoundary = type; }
  int GetImageBoundary() const { return m_ImageBoundary; }

  void SetInputSpaceNumx(int const &n) { m_InputSpaceNumx = n; }
  int GetInputSpaceNumx() const { return m_InputSpaceNumx; }
  void SetInputSpaceNumy(int const &n) { m_InputSpaceNumy = n; }
  int GetInputSpaceNumy() const { return m_InputSpaceNumy; }
  void SetOutputSpaceNumx(int const &n) { m_OutputSpaceNumx = n; }
  int GetOutputSpaceNumx() const { return m_OutputSpaceNumx; }
  void SetOutputSpaceNumy(int const &n) { m_OutputSpaceNumy = n; }
  int GetOutputSpaceNumy() const { return m_OutputSpaceNumy; }
  int GetSampleX() const { return m_SampleX; }
  int GetSampleY() const { return m_SampleY; }
  int GetUseSiliconOptixFrustumView() const { return m_UseSiliconOptixFrustumView; }

  // Writes the whole file under a temporary name and renames it into place.
  // 0; 149 (custom text) for a sampling below 2 x 2 or missing inputs, before
  // any file is touched; 3 when the file cannot be written; a projector's
  // frustum error. On an error the previous file stays as it was.
  int Update() override;
  // Creates the (temporary) file and writes the three header lines; 0 or 3.
  int PreOutputOfWarpFilesCall() override;
  // Renames the written file into place; 0 or 3.
  int PostOutputOfWarpFilesCall() override;

  // Appends one projector's section to the file being written.
  virtual int WriteWarpingFile(int const &fileNumber, int const &direction,
                               RectilinearGrid const &grid, DataArray<Vector2> const &points,
                               int const &inputWidth, int const &inputHeight,
                               int const &outputWidth, int const &outputHeight);
  // Appends one section to the file at `path`; 0, or 3 when it cannot be
  // opened for appending.
  static int WriteWarpingFile(wchar_t const *path, int const &direction,
                              RectilinearGrid const &grid, DataArray<Vector2> const &points,
                              int const &inputWidth, int const &inputHeight, int const &outputWidth,
                              int const &outputHeight, int const &fileNumber);

  // Samples one projector: for every input grid point its output position
  // (Reverse, direction 1), or for every output grid point its input
  // position (Forward, direction 0), and writes the section. With
  // "SiliconFitSamplesToCells" = 1 the reverse samples are fitted to the
  // bilinear cells the projector reads them in by the grid's own bend, with
  // 2 to the map at every input pixel (least squares).
  int Forward(int const &projector, int const &left, int const &top, int const &width,
              int const &height, int const &inputWidth, int const &inputHeight,
              int const &outputWidth, int const &outputHeight, TriangleMesh const &inputSpaceMesh,
              DataArray<Vector2> const &screenPoints, Rectangle const &screenRectangle);
  int Reverse(int const &projector, int const &left, int const &top, int const &width,
              int const &height, int const &inputWidth, int const &inputHeight,
              int const &outputWidth, int const &outputHeight, TriangleMesh const &inputSpaceMesh,
              DataArray<Vector2> const &screenPoints, Rectangle const &screenRectangle);

  // A new grid of columns x rows points from (originX - 0.5, originY - 0.5)
  // across width x height: x spacing width / (columns - 1) in integers, y
  // spacing height / (rows - 1) in reals. Null for fewer than 2 columns or
  // rows.
  static RectilinearGrid *CreateRectilinearGrid(int const &originX, int const &originY,
                                                int const &columns, int const &rows,
                                                int const &width, int const &height);
  // Every projector's screen-space rectangle, by screen type.
  void FindScreenSpaceRecs(Rectangle *perProjector) const;
  // The same for `count` projectors of the region ("bad region" logged for
  // a type it cannot split), the default rectangle where none applies.
  static void FindScreenSpaceRecs(ScreenRegion const *region, Rectangle const &defaultRectangle,
                                  int const &count, Rectangle *perProjector);
  // An output-space point through the frustum; (-5, -5) scaled when it
  // cannot be mapped.
  Vector2 TransformOutputSpaceToFrustumView(FrustumTransform const *transform,
                                            Vector2 const &point) const;
  static Vector2 TransformOutputSpaceToFrustumView(FrustumTransform const *transform,
                                                   Vector2 const &point, int const &outputWidth,
                                                   int const &outputHeight);
  // "<binary dir>../HKT/SiliconOptix-Frustum<p>.txt": eye point, view angles
  // B C A, left right, bottom top (degrees). 0 or 3.
  static int WriteFrustumToFile(int const &projector, FrustumTransform const *transform);

  // 0, or 149 (custom text) when columns - 1 does not divide the width: the
  // front end would read such a grid's columns apart from the written ones.
  static int CheckColumnsSpanTheWidth(int const &columns, int const &width);
  // The sampling that the Silicon Optix grid writers share with this one.
  // 0, or 149 (custom text) for a projector without a monitor size, screen
  // rectangle or screen points.
  static int CheckSamplingInputs(int const &projector, int const &width, int const &height,
                                 TriangleMesh const &inputSpaceMesh,
                                 DataArray<Vector2> const &screenPoints,
                                 Rectangle const &screenRectangle);
  // For every point of the input grid the screen point shown there (the mesh
  // moved from monitor to input pixels by (sx, sy) when `rescale`), mapped
  // to output space, uncovered ones included. Null without memory.
  static SmartPointer<DataArray<Vector2>>
  SampleReverse(RectilinearGrid const &grid, TriangleMesh const &inputSpaceMesh,
                DataArray<Vector2> const &screenPoints, Rectangle const &screenRectangle,
                int const &outputWidth, int const &outputHeight, double const &sx, double const &sy,
                bool const &rescale);
  // For every point of the output grid the input position shown there,
  // relative to the monitor at (left, top), rescaled to input pixels when
  // `rescale`; uncovered points interpolated from their neighbours. Null
  // without memory.
  static SmartPointer<DataArray<Vector2>>
  SampleForward(RectilinearGrid const &grid, TriangleMesh const &inputSpaceMesh,
                DataArray<Vector2> const &screenPoints, Rectangle const &screenRectangle,
                int const &outputWidth, int const &outputHeight, int const &left, int const &top,
                double const &sx, double const &sy, bool const &rescale);
  // Replaces the samples by the node values whose bilinear cells miss the
  // map least over every input pixel (BilinearCellFit); uncovered samples
  // hold `unset`. 0, or 89 without memory.
  static int FitSamplesToThePixels(RectilinearGrid const &grid, TriangleMesh const &inputSpaceMesh,
                                   DataArray<Vector2> const &screenPoints,
                                   Rectangle const &screenRectangle, int const &inputWidth,
                                   int const &inputHeight, int const &outputWidth,
                                   int const &outputHeight, double const &sx, double const &sy,
                                   bool const &rescale, Vector2 const &unset,
                                   DataArray<Vector2> &samples);
  // Smooths the samples in place when "SiliconPointStrength" is positive.
  static void SmoothSamples(RectilinearGrid *grid, DataArray<Vector2> *samples);
  // Every sample through the frustum, then the frustum file of the
  // projector; 0 or its error.
  static int ApplyFrustumView(int const &projector, FrustumTransform const *transform,
                              DataArray<Vector2> &samples, int const &outputWidth,
                              int const &outputHeight);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CreateVYRKXSiliconOptixWarping();
  ~CreateVYRKXSiliconOptixWarping() override;

  void ClassInitialize();
  // What one projector's section is sampled from: a mesh in input pixels and
  // the output-side position of each of its points.
  struct SectionSource
  {
    SmartPointer<TriangleMesh> Mesh;
    SmartPointer<DataArray<Vector2>> Points;
    bool Texture = false;
  };
  // The mapped texture mesh of the projector: its drawn triangles with the
  // input positions as points, and the texture positions; empty when the
  // form mapping gave the projector none.
  SectionSource TextureSource(int const &projector) const;
  // One registry size, when the front end wrote it as a 4-byte number.
  static void ReadRegistrySize(char const *name, int &input, int &output);
  // The temporary file beside the result file.
  std::wstring WritingFileName() const { return m_OutputFileName + L".part"; }

  std::wstring m_OutputFileName;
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
  int m_ImageBoundary = 0;

  kvxNoCopyMacro(CreateVYRKXSiliconOptixWarping);
};
} // namespace kvx

#endif
