#include "kvxDecoupleRadialKeystone.h"

#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxImageWriter.h"
#include "kvxLuDecomposition.h"
#include "kvxNRMat.h"
#include "kvxNRVec.h"
#include "kvxSecantRootFinder.h"
#include "kvxSmartPointer.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace kvx
{
float DecoupleRadialKeystone::K[3] = {0.0f, 0.0f, 0.0f};
double DecoupleRadialKeystone::ZERODIST = 0.0;

namespace
{
std::atomic<bool> StaticModelInUse{false};
} // namespace

bool DecoupleRadialKeystone::ClaimStaticModel()
{
  return !StaticModelInUse.exchange(true);
}

void DecoupleRadialKeystone::ReleaseStaticModel()
{
  StaticModelInUse.store(false);
}

namespace
{
// Claims the static model for a scope.
class StaticModelClaim
{
public:
  StaticModelClaim() : m_Held(!StaticModelInUse.exchange(true)) {}
  ~StaticModelClaim()
  {
    if (m_Held)
    {
      StaticModelInUse.store(false);
    }
  }
  StaticModelClaim(StaticModelClaim const &) = delete;
  StaticModelClaim &operator=(StaticModelClaim const &) = delete;
  bool Held() const { return m_Held; }

private:
  bool m_Held;
};

char const BusyText[] = "Another radial and keystone decoupling is running";

float Length(Vector2 const &v)
{
  return std::sqrt(v.MagnitudeSquared());
}
} // namespace

DecoupleRadialKeystone::DecoupleRadialKeystone()
    : m_RadialWarp(RadialLensWarp::New()), m_KeystoneFinder(FindKeystoneParameters::New())
{
  if (m_KeystoneFinder)
  {
    m_KeystoneFinder->SetRatio(1.0f);
  }
}

DecoupleRadialKeystone::~DecoupleRadialKeystone()
{
  ReleaseCountedObject(m_ResultPicture);
  ReleaseCountedObject(m_ImagePoints);
  ReleaseCountedObject(m_WorkPoints);
  ReleaseCountedObject(m_RadialWarp);
  ReleaseCountedObject(m_KeystoneFinder);
}

double DecoupleRadialKeystone::warpFunc(double R)
{
  double const r2 = R * R;
  return R * (K[0] + r2 * (K[1] + r2 * K[2])) - ZERODIST;
}

void DecoupleRadialKeystone::CopyImagePoints(DataArray<Vector2> const *from, DataArray<Vector2> *to)
{
  to->DeepCopy(*from);
}

Vector2 DecoupleRadialKeystone::ImageCentre() const
{
  return Vector2(m_ImageSizeX * 0.5f - 0.5f, m_ImageSizeY * 0.5f - 0.5f);
}

int DecoupleRadialKeystone::CheckInputs() const
{
  if (!m_ImagePoints || !m_ImagePoints->GetDataPointer() || m_ImageSizeX <= 0 ||
      m_ImageSizeY <= 0 || m_GridWidth < 2 || m_GridHeight < 2 ||
      static_cast<long>(m_GridWidth) * m_GridHeight >
          static_cast<long>(m_ImagePoints->GetNumElements()))
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "The decoupling needs the image size, a grid of at least 2 x 2 and "
                               "one image point per grid spot");
  }
  if (!m_RadialWarp || !m_KeystoneFinder)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  return KVX_SUCCESS;
}

void DecoupleRadialKeystone::RemoveKeystone(DataArray<Vector2> *points)
{
  DataArray<Vector2> &p = *points;
  int const w = m_GridWidth;
  int const h = m_GridHeight;
  int const corners[4] = {0, w - 1, w * (h - 1), w * h - 1};
  OrderedQuadrilateral quad;
  for (int i = 0; i < 4; ++i)
  {
    quad.SetPoint(i, p[static_cast<size_t>(corners[i])]);
  }
  m_KeystoneFinder->SetProjectedCameraCorner(quad);
  m_KeystoneFinder->Update();
  m_KeystoneWarp = m_KeystoneFinder->GetWarp();
  Vector2 const c = this->ImageCentre();
  int const n = w * h;
  // Keystone-free positions: the plane coordinates about the image centre.
  for (int j = 0; j < n; ++j)
  {
    Vector2 plane;
    if (m_KeystoneWarp->Invert(p[static_cast<size_t>(j)], plane) == KVX_SUCCESS)
    {
      p[static_cast<size_t>(j)] = c + plane;
    }
  }
}

int DecoupleRadialKeystone::EstimateKeystone()
{
  this->RemoveKeystone(m_WorkPoints);
  DataArray<Vector2> &p = *m_WorkPoints;
  int const w = m_GridWidth;
  int const h = m_GridHeight;
  int const n = w * h;
  Vector2 const c = this->ImageCentre();
  Vector2 plane(0.0f, 0.0f);
  m_KeystoneWarp->Invert(c, plane);
  Vector2 const q = c + plane;
  int centre = 0;
  float nearest = std::numeric_limits<float>::max();
  for (int j = 0; j < n; ++j)
  {
    float const d = Length(p[static_cast<size_t>(j)] - q);
    if (d < nearest)
    {
      nearest = d;
      centre = j;
    }
  }
  int const column = centre % w;
  int const row = centre / w;
  if (column == 0 || column == w - 1 || row == 0 || row == h - 1)
  {
    return KVX_SUCCESS;
  }
  Vector2 const pw = p[static_cast<size_t>(centre)];
  float const dx = (std::fabs(p[static_cast<size_t>(centre + 1)].Getx() - pw.Getx()) +
                    std::fabs(p[static_cast<size_t>(centre - 1)].Getx() - pw.Getx())) /
                   2.0f;
  float const dy = (std::fabs(p[static_cast<size_t>(centre + w)].Gety() - pw.Gety()) +
                    std::fabs(p[static_cast<size_t>(centre - w)].Gety() - pw.Gety())) /
                   2.0f;
  // The regular grid through the centre spot, seen through the keystone alone.
  for (int j = 0; j < n; ++j)
  {
    Vector2 const ideal(pw.Getx() + dx * static_cast<float>(j % w - column),
                        pw.Gety() + dy * static_cast<float>(j / w - row));
    m_KeystoneWarp->Forward(ideal - c, p[static_cast<size_t>(j)]);
  }
  return KVX_SUCCESS;
}

int DecoupleRadialKeystone::GetRadialParameters()
{
  Vector2 const c = this->ImageCentre();
  int const n = m_GridWidth * m_GridHeight;
  // r = k1 R + k2 R^3 + k3 R^5 with R scaled by its largest value, so that
  // the normal equations stay well conditioned for radii of thousands of
  // pixels; the coefficients are unscaled afterwards.
  double scale = 0.0;
  for (int j = 0; j < n; ++j)
  {
    scale =
        std::max(scale, static_cast<double>(Length((*m_WorkPoints)[static_cast<size_t>(j)] - c)));
  }
  if (!(scale > 0.0))
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "No radial distortion to fit: every spot is at the image centre");
  }
  NRMat<double> normal(0.0, m_NumRadialParams, m_NumRadialParams);
  NRVec<double> rhs(0.0, m_NumRadialParams);
  for (int j = 0; j < n; ++j)
  {
    double const r = Length((*m_ImagePoints)[static_cast<size_t>(j)] - c);
    double const R = Length((*m_WorkPoints)[static_cast<size_t>(j)] - c) / scale;
    double const row[3] = {R, R * R * R, R * R * R * R * R};
    for (int a = 0; a < m_NumRadialParams; ++a)
    {
      for (int b = 0; b < m_NumRadialParams; ++b)
      {
        normal[a][b] += row[a] * row[b];
      }
      rhs[a] += row[a] * r;
    }
  }
  NRVec<int> index(m_NumRadialParams);
  double parity = 1.0;
  if (ludcmp(normal, index, parity) != 0)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Unable to fit the radial distortion polynomial");
  }
  lubksb(normal, index, rhs);
  double const k1 = rhs[0] / scale;
  double const k2 = rhs[1] / (scale * scale * scale);
  double const k3 = rhs[2] / (scale * scale * scale * scale * scale);
  if (k1 == 0.0 || !std::isfinite(k1) || !std::isfinite(k2) || !std::isfinite(k3))
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "The radial distortion polynomial has no linear term");
  }
  float const p[4] = {c.Getx(), c.Gety(), static_cast<float>(k2 / k1), static_cast<float>(k3 / k1)};
  m_RadialWarp->OldSetParameters(p);
  return KVX_SUCCESS;
}

void DecoupleRadialKeystone::CorrectRadially(DataArray<Vector2> *to) const
{
  CopyImagePoints(m_ImagePoints, to);
  Vector2 const c = this->ImageCentre();
  for (unsigned j = 0; j < to->GetNumElements(); ++j)
  {
    Vector2 d = (*to)[j] - c;
    float const r = Length(d);
    if (r > 0.01f)
    {
      ZERODIST = r;
      double const R = rtsec(&DecoupleRadialKeystone::warpFunc, r / 1.5, r * 1.5, 0.01);
      d *= static_cast<float>(R / r);
      (*to)[j] = c + d;
    }
  }
}

int DecoupleRadialKeystone::Update()
{
  StaticModelClaim claim;
  if (!claim.Held())
  {
    return kvxCustomErrorMacro(KVX_THREAD_NOT_FINISHED, BusyText);
  }
  return this->Decouple();
}

int DecoupleRadialKeystone::Decouple()
{
  if (int const err = this->CheckInputs())
  {
    return err;
  }
  ReleaseCountedObject(m_ResultPicture);
  m_ResultPicture = ResultPictureSource::New();
  ReleaseCountedObject(m_WorkPoints);
  m_WorkPoints = DataArray<Vector2>::New();
  if (!m_ResultPicture || !m_WorkPoints)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  if (int const err = m_ResultPicture->SetOutputImageSize(m_ImageSizeX, m_ImageSizeY))
  {
    return err;
  }
  m_ResultPicture->GetOutput()->Zero();
  CopyImagePoints(m_ImagePoints, m_WorkPoints);
  m_ResultPicture->SetPoints(m_WorkPoints);
  unsigned char colour[3] = {250, 250, 250};
  m_ResultPicture->SetForeground(colour);
  m_ResultPicture->Update();
  FourPointKeystoneWarp *keystone = m_KeystoneFinder->GetWarp();
  keystone->SetCenterX((m_ImageSizeX - 1) / 2.0);
  keystone->SetCenterY((m_ImageSizeY - 1) / 2.0);
  K[2] = 1.0f;
  if (m_Tolerance >= 100.0f)
  {
    return KVX_SUCCESS;
  }
  colour[0] = 100;
  colour[1] = 250;
  colour[2] = 250;
  for (int pass = 1;; ++pass)
  {
    if (pass > m_MaxIterations)
    {
      return KVX_FAILURE;
    }
    if (int const err = this->EstimateKeystone())
    {
      return err;
    }
    if (int const err = this->GetRadialParameters())
    {
      return err;
    }
    float p[4];
    m_RadialWarp->OldGetParameters(p);
    float const a = p[2];
    float const b = p[3];
    if (K[2] == 0.0f)
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                                 "The previous fifth-order coefficient is 0: no change to measure");
    }
    // The change of the fifth-order coefficient, as a ratio in either
    // direction.
    double const h = static_cast<double>(b) / K[2];
    double change = std::numeric_limits<double>::infinity();
    if (h != 0.0)
    {
      double const o = std::fabs(h) >= 1.0 ? h : 1.0 / h;
      change = std::fabs(o - 1.0);
    }
    K[0] = 1.0f;
    K[1] = a;
    K[2] = b;
    this->CorrectRadially(m_WorkPoints);
    colour[0] = static_cast<unsigned char>(colour[0] + static_cast<int>((255 - colour[0]) * 0.05));
    colour[1] = static_cast<unsigned char>(colour[1] - static_cast<int>(colour[1] * 0.1));
    m_ResultPicture->SetForeground(colour);
    m_ResultPicture->Update();
    if (change <= m_Tolerance)
    {
      return KVX_SUCCESS;
    }
  }
}

int DecoupleRadialKeystone::ShowResults(char const *fileName)
{
  StaticModelClaim claim;
  if (!claim.Held())
  {
    return kvxCustomErrorMacro(KVX_THREAD_NOT_FINISHED, BusyText);
  }
  if (!m_ResultPicture || !fileName)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Run the decoupling before showing its results");
  }
  float p[4];
  m_RadialWarp->OldGetParameters(p);
  // The model of this decoupling's last pass (another may have run since).
  K[0] = 1.0f;
  K[1] = p[2];
  K[2] = p[3];
  auto corrected = MakeNew<DataArray<Vector2>>();
  if (!corrected)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  this->CorrectRadially(corrected);
  this->RemoveKeystone(corrected);
  unsigned char const colour[3] = {100, 250, 100};
  m_ResultPicture->SetPoints(corrected);
  m_ResultPicture->SetForeground(colour);
  m_ResultPicture->Update();
  m_ResultPicture->SetPoints(m_WorkPoints);
  return ImageWriter::Write(fileName, m_ResultPicture->GetOutput());
}
} // namespace kvx
