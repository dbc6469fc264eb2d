#include "kvxEdgeBlend.h"

#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxWriteLookupTable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace kvx
{
namespace
{
// (3 - 2 l) l^2: zero slope at both ends.
float SmoothStep(double const &l)
{
  return static_cast<float>((3.0 - 2.0 * l) * l * l);
}
} // namespace

EdgeBlend::~EdgeBlend()
{
  ReleaseCountedObject(m_TextureMapTriMesh);
  ReleasePerProjectorArrays();
  ReleaseCountedObject(m_DistanceToWeight);
  ReleaseCountedObject(m_ProjectorInputToOutputCurve);
}

void EdgeBlend::ReleasePerProjectorArrays()
{
  for (auto &a : m_OutputSpaceCorrespondences)
  {
    ReleaseCountedObject(a);
  }
  for (auto &a : m_TriangleNegator)
  {
    ReleaseCountedObject(a);
  }
  for (auto *list : {&m_Alpha, &m_ProjectorOutputCorrection})
  {
    for (auto &a : *list)
    {
      ReleaseCountedObject(a);
    }
  }
  m_OutputSpaceCorrespondences.clear();
  m_TriangleNegator.clear();
  m_Alpha.clear();
  m_ProjectorOutputCorrection.clear();
  m_CorrespondencesRange.clear();
}

void EdgeBlend::Allocate()
{
  ReleasePerProjectorArrays();
  size_t const n = static_cast<size_t>(std::max(m_NumSetsOfCorrespondences, 0));
  m_OutputSpaceCorrespondences.assign(n, nullptr);
  m_TriangleNegator.assign(n, nullptr);
  m_Alpha.assign(n, nullptr);
  m_ProjectorOutputCorrection.assign(n, nullptr);
  m_CorrespondencesRange.assign(n, ProjectorBlendRanges());
}

bool EdgeBlend::HasProjector(int const &i) const
{
  if (i >= 0 && i < static_cast<int>(m_CorrespondencesRange.size()))
  {
    return true;
  }
  kvxErrorMacro(<< "Projector " << i << " is not one of the " << m_CorrespondencesRange.size()
                << " allocated projectors");
  return false;
}

void EdgeBlend::SetOutputSpaceCorrespondences(int const &i, DataArray<Vector2> *a)
{
  if (HasProjector(i))
  {
    SetCountedObject(m_OutputSpaceCorrespondences[i], a);
  }
}

void EdgeBlend::SetTriangleNegator(int const &i, DataArray<unsigned char> *a)
{
  if (HasProjector(i))
  {
    SetCountedObject(m_TriangleNegator[i], a);
  }
}

void EdgeBlend::SetProjectorOutputCorrection(int const &i, DataArray<float> *a)
{
  if (HasProjector(i))
  {
    SetCountedObject(m_ProjectorOutputCorrection[i], a);
  }
}

void EdgeBlend::SetOutputSpaceCorrespondenceRange(int const &i, Rectangle const &r)
{
  if (HasProjector(i))
  {
    m_CorrespondencesRange[i].GetOutputSpace().SetRange(r);
  }
}

void EdgeBlend::SetInputSpaceCorrespondenceRange(int const &i, Rectangle const &r)
{
  if (HasProjector(i))
  {
    m_CorrespondencesRange[i].GetInputSpace().SetRange(r);
  }
}

void EdgeBlend::SetInputSpaceMultiplier(float const &x, float const &y)
{
  for (ProjectorBlendRanges &r : m_CorrespondencesRange)
  {
    r.SetInputSpaceMultiplier(x, y);
  }
}

DataArray<float> *EdgeBlend::GetAlpha(int const &i) const
{
  return HasProjector(i) ? m_Alpha[i] : nullptr;
}

void EdgeBlend::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "NumSetsOfCorrespondences: " << m_NumSetsOfCorrespondences << "\n";
  os << indent << "Gamma: " << m_Gamma << "\n";
  os << indent << "RegionSelection: " << m_RegionSelection << "\n";
  PrintPointerField(os, indent, "CorrespondencesRange",
                    m_CorrespondencesRange.empty() ? nullptr : m_CorrespondencesRange.data());
  for (ProjectorBlendRanges const &r : m_CorrespondencesRange)
  {
    os << indent << "  " << r.GetInputSpace().GetRange() << " " << r.GetOutputSpace().GetRange()
       << "\n";
  }
  PrintObjectField(os, indent, "TriMesh: ", m_TextureMapTriMesh);
  auto list = [&os, indent](char const *label, auto const &arrays)
  {
    PrintPointerField(os, indent, label, arrays.empty() ? nullptr : arrays.data());
    for (size_t i = 0; i < arrays.size(); ++i)
    {
      os << indent << i;
      PrintObjectField(os, Indent(), "ArrayName[i]: ", arrays[i]);
    }
  };
  list("Correspondence: ", m_OutputSpaceCorrespondences);
  list("TriNegate: ", m_TriangleNegator);
  list("Alpha:", m_Alpha);
}

int EdgeBlend::CheckInputs() const
{
  if (!m_TextureMapTriMesh || !m_TextureMapTriMesh->GetPoints())
  {
    kvxErrorMacro(<< "No texture-map mesh to blend on");
    return KVX_INVALID_PARAMETERS;
  }
  int64_t const V = m_TextureMapTriMesh->GetNumPoints();
  int64_t const T = m_TextureMapTriMesh->GetNumTriangles();
  if (static_cast<int>(m_CorrespondencesRange.size()) != std::max(m_NumSetsOfCorrespondences, 0))
  {
    kvxErrorMacro(<< "Allocate was not called for " << m_NumSetsOfCorrespondences << " projectors");
    return KVX_INVALID_PARAMETERS;
  }
  for (size_t i = 0; i < m_CorrespondencesRange.size(); ++i)
  {
    DataArray<Vector2> const *c = m_OutputSpaceCorrespondences[i];
    DataArray<unsigned char> const *n = m_TriangleNegator[i];
    DataArray<float> const *f = m_ProjectorOutputCorrection[i];
    if (!c || !c->GetDataPointer() || c->GetNumElements() < V || !n || !n->GetDataPointer() ||
        n->GetNumElements() < T || (f && (!f->GetDataPointer() || f->GetNumElements() < V)))
    {
      kvxErrorMacro(<< "Projector " << i << " lacks correspondences, a triangle negator or "
                    << "corrections for a mesh of " << V << " points and " << T << " triangles");
      return KVX_INVALID_PARAMETERS;
    }
  }
  return KVX_SUCCESS;
}

LookupTable *EdgeBlend::LoadTable(char const *name)
{
  WriteLookupTable *reader = WriteLookupTable::New();
  if (!reader)
  {
    return nullptr;
  }
  reader->SetFileName(std::string(DirectoryInitializer::GetInformationDirectoryName()) + name);
  LookupTable *table = nullptr;
  if (reader->Read() == KVX_SUCCESS)
  {
    table = reader->GetLookupTable();
    table->Register();
    for (int k = 0; k < 5; ++k)
    {
      table->DoublePoints();
    }
  }
  reader->Release();
  return table;
}

int EdgeBlend::Update()
{
  if (int const err = CheckInputs())
  {
    return err;
  }
  LookupTable *distance = LoadTable("DistanceToWeight");
  SetCountedObject(m_DistanceToWeight, distance);
  ReleaseCountedObject(distance);
  LookupTable *curve = LoadTable("ProjectorInputToOutputCurve");
  SetCountedObject(m_ProjectorInputToOutputCurve, curve);
  ReleaseCountedObject(curve);

  int const V = m_TextureMapTriMesh->GetNumPoints();
  for (DataArray<float> *&alpha : m_Alpha)
  {
    ReleaseCountedObject(alpha);
    alpha = DataArray<float>::New();
    if (!alpha)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    alpha->SetNumElements(static_cast<unsigned>(V));
    if (int const err = alpha->Allocate())
    {
      return err;
    }
    alpha->Zero();
  }

  std::vector<char> used(m_Alpha.size() * static_cast<size_t>(V), 0);
  FindWhichVertexAreUsed(used.data(), V);
  DebugCheckVertexUsed(used.data());
  FindEdgeBlendSides(V);
  int enable = 1;
  ClassInitializer::Get("EnableEdgeBlend", enable, 1, 0, 1);
  if (enable != 0 && m_RegionSelection == 0)
  {
    FindWeightsAndSetAlphas(used.data(), V);
  }
  else
  {
    for (DataArray<float> *alpha : m_Alpha)
    {
      alpha->Fill(1.0f);
    }
  }
  return KVX_SUCCESS;
}

void EdgeBlend::FindWhichVertexAreUsed(char *used, int const &V) const
{
  int const N = static_cast<int>(m_Alpha.size());
  std::fill_n(used, static_cast<size_t>(N) * V, 0);
  for (int t = 0; t < m_TextureMapTriMesh->GetNumTriangles(); ++t)
  {
    int v[3];
    m_TextureMapTriMesh->GetTriangleVerticiesInArray(t, v);
    for (int j = 0; j < N; ++j)
    {
      if ((*m_TriangleNegator[j])[t] == 0)
      {
        for (int k : v)
        {
          used[static_cast<size_t>(j) * V + k] = 1;
        }
      }
    }
  }
}

int EdgeBlend::DebugCheckVertexUsed(char const *used) const
{
  int const N = static_cast<int>(m_Alpha.size());
  int const V = m_TextureMapTriMesh->GetNumPoints();
  int all = 1;
  for (int v = 0; v < V; ++v)
  {
    bool any = false;
    for (int j = 0; j < N && !any; ++j)
    {
      any = used[static_cast<size_t>(j) * V + v] != 0;
    }
    if (!any)
    {
      kvxErrorAtLineMacro(1019, << "Vertex " << v << " was not used by any mesh");
      all = 0;
    }
  }
  return all;
}

void EdgeBlend::FindEdgeBlendSides(int const &V)
{
  int useXY = 1;
  ClassInitializer::Get("UseXYWeights", useXY, 1, 0, 1);
  Vector2 lo(FLT_MAX, FLT_MAX);
  Vector2 hi(-FLT_MAX, -FLT_MAX);
  for (int v = 0; v < V && m_ContentEdgeIsNoBlendSide; ++v)
  {
    Vector2 const &t = m_TextureMapTriMesh->GetPoint(v);
    lo = Vector2(std::min(lo.Getx(), t.Getx()), std::min(lo.Gety(), t.Gety()));
    hi = Vector2(std::max(hi.Getx(), t.Getx()), std::max(hi.Gety(), t.Gety()));
  }
  for (size_t j = 0; j < m_CorrespondencesRange.size(); ++j)
  {
    BlendSideRange &out = m_CorrespondencesRange[j].GetOutputSpace();
    out.StartSides(useXY ? 0 : 1);
    Vector2 const *c = m_OutputSpaceCorrespondences[j]->GetDataPointer();
    for (int v = 0; v < V; ++v)
    {
      out.AddPoint(c[v]);
    }
    out.FindBlendSides();
    if (m_ContentEdgeIsNoBlendSide && V > 0)
    {
      ClearSidesAlongTheContentEdge(j, V, lo, hi);
    }
    // The texture-space record takes the blend sides of the output space.
    BlendSideRange &in = m_CorrespondencesRange[j].GetInputSpace();
    if (in.GetRange().IsInitialized())
    {
      in.CopySidesFrom(out);
    }
    in.SetUseSideExtent(0);
  }
}

void EdgeBlend::ClearSidesAlongTheContentEdge(size_t const &j, int const &V, Vector2 const &lo,
                                              Vector2 const &hi)
{
  // Texture points within a millionth of the box's size of an edge are on
  // it: a point cut on a border edge is interpolated between two of its
  // points.
  float const tx = 1e-6f * std::max(hi.Getx() - lo.Getx(), FLT_MIN);
  float const ty = 1e-6f * std::max(hi.Gety() - lo.Gety(), FLT_MIN);
  auto edgesOf = [&](Vector2 const &t)
  {
    return (std::fabs(t.Getx() - lo.Getx()) <= tx ? 1u : 0u) |
           (std::fabs(t.Getx() - hi.Getx()) <= tx ? 2u : 0u) |
           (std::fabs(t.Gety() - lo.Gety()) <= ty ? 4u : 0u) |
           (std::fabs(t.Gety() - hi.Gety()) <= ty ? 8u : 0u);
  };
  BlendSideRange &out = m_CorrespondencesRange[j].GetOutputSpace();
  Vector2 const *c = m_OutputSpaceCorrespondences[j]->GetDataPointer();
  // Per side: the box edges that every point on it lies on.
  unsigned common[4] = {15u, 15u, 15u, 15u};
  for (int v = 0; v < V; ++v)
  {
    unsigned const sides = out.SidesOf(c[v]);
    if (sides == 0)
    {
      continue;
    }
    unsigned const edges = edgesOf(m_TextureMapTriMesh->GetPoint(v));
    for (int s = 0; s < 4; ++s)
    {
      common[s] &= (sides & (1u << s)) ? edges : 15u;
    }
  }
  for (int s = 0; s < 4; ++s)
  {
    auto const side = static_cast<BlendSideRange::Side>(s);
    if (out.IsBlendSide(side) && common[s] != 0)
    {
      out.SetBlendSide(side, false);
    }
  }
}

void EdgeBlend::GetWeight(int const &i, int const &v, float &wx, float &wy) const
{
  ProjectorBlendRanges const &ranges = m_CorrespondencesRange[i];
  Rectangle const &out = ranges.GetOutputSpace().GetRange();
  ranges.GetOutputSpace().GetSideDistances((*m_OutputSpaceCorrespondences[i])[v], wx, wy);
  if (wx == BlendSideRange::NoSide)
  {
    wx = 0.5f * (out.GetMaxX() - out.GetMinX());
  }
  if (wy == BlendSideRange::NoSide)
  {
    wy = 0.5f * (out.GetMaxY() - out.GetMinY());
  }
  Rectangle const &in = ranges.GetInputSpace().GetRange();
  if (!in.IsInitialized())
  {
    return;
  }
  float ix = 0.0f;
  float iy = 0.0f;
  ranges.GetInputSpace().GetSideDistances(m_TextureMapTriMesh->GetPoint(v), ix, iy);
  // A texture range of width (height) 1 is the whole texture: that direction
  // is left to the output space.
  float const width = in.GetMaxX() - in.GetMinX();
  float const height = in.GetMaxY() - in.GetMinY();
  if (std::fabs(width - 1.0f) > 1e-6f)
  {
    if (ix == BlendSideRange::NoSide)
    {
      ix = 0.5f * width;
    }
    wx = std::min(wx, ranges.GetInputSpaceMultiplierX() * ix);
  }
  if (std::fabs(height - 1.0f) > 1e-6f)
  {
    if (iy == BlendSideRange::NoSide)
    {
      iy = 0.5f * height;
    }
    wy = std::min(wy, ranges.GetInputSpaceMultiplierY() * iy);
  }
}

float EdgeBlend::GetWeight(int const &i, int const &v) const
{
  ProjectorBlendRanges const &ranges = m_CorrespondencesRange[i];
  float dx = 0.0f;
  float dy = 0.0f;
  ranges.GetOutputSpace().GetSideDistances((*m_OutputSpaceCorrespondences[i])[v], dx, dy);
  float d = std::min(dx, dy);
  if (ranges.GetInputSpace().GetRange().IsInitialized())
  {
    float ix = 0.0f;
    float iy = 0.0f;
    ranges.GetInputSpace().GetSideDistances(m_TextureMapTriMesh->GetPoint(v), ix, iy);
    d = std::min(
        {d, ranges.GetInputSpaceMultiplierX() * ix, ranges.GetInputSpaceMultiplierY() * iy});
  }
  if (d <= 0.0f)
  {
    return 0.0f;
  }
  // A measured ramp rules the distances it samples.
  if (m_DistanceToWeight && m_DistanceToWeight->GetOutputValues() &&
      d >= m_DistanceToWeight->GetMinInput() && d <= m_DistanceToWeight->GetMaxInput())
  {
    return std::max(0.0f, m_DistanceToWeight->GetOutput(d));
  }
  if (!m_CurvyBlend)
  {
    return d;
  }
  if (d < 50.0f)
  {
    d = 50.0f * std::pow(d / 50.0f, 4.0f);
  }
  return std::pow(d / 1024.0f, 1.8f);
}

void EdgeBlend::FindWeightsAndSetAlphas(char const *used, int const &V)
{
  int const N = static_cast<int>(m_Alpha.size());
  int useXY = 1;
  ClassInitializer::Get("UseXYWeights", useXY, 1, 0, 1);
  int blackout = -1;
  ClassInitializer::Get("BlackoutProjector", blackout, -1, -1, N);
  float attenuation = 10000.0f;
  ClassInitializer::Get("BlackoutAttenuation", attenuation, 10000.0f, 0.0f, FLT_MAX);
  float fade = 0.01f;
  ClassInitializer::Get("BlackoutFractionalFadeDistance", fade, 0.01f, 0.0f, 1.0f);
  float smoothness = 3.0f;
  ClassInitializer::Get("BlackoutFadeSmoothness", smoothness, 3.0f, 0.0f, 1000.0f);
  float margin = 1.0f;
  ClassInitializer::Get("BlackoutMargin", margin, 1.0f, -1000.0f, 1000.0f);

  std::vector<float> w(static_cast<size_t>(N));
  for (int v = 0; v < V; ++v)
  {
    int users = 0;
    int user = -1;
    double sum = 0.0;
    for (int j = 0; j < N; ++j)
    {
      w[j] = 0.0f;
      if (used[static_cast<size_t>(j) * V + v])
      {
        if (useXY)
        {
          float wx = 0.0f;
          float wy = 0.0f;
          GetWeight(j, v, wx, wy);
          w[j] = wx * wy;
        }
        else
        {
          w[j] = GetWeight(j, v);
        }
        ++users;
        user = j;
      }
      sum += w[j];
    }
    if (sum != 0.0)
    {
      double reshaped = 0.0;
      for (int j = 0; j < N; ++j)
      {
        // A projector that does not draw here keeps weight 0.
        if (!used[static_cast<size_t>(j) * V + v])
        {
          continue;
        }
        double const l = w[j] / sum;
        if (j == blackout)
        {
          float f = 1.0f;
          if (l < fade)
          {
            double const o = l / fade;
            f = SmoothStep(o);
          }
          w[j] = attenuation * std::pow(f, smoothness);
        }
        else
        {
          w[j] = SmoothStep(l);
        }
        reshaped += w[j];
      }
      sum = reshaped;
    }
    if (users == 1)
    {
      (*m_Alpha[user])[v] = 1.0f;
      continue;
    }
    for (int i = 0; i < N; ++i)
    {
      if (sum == 0.0)
      {
        (*m_Alpha[i])[v] = 0.0f;
        continue;
      }
      float b = static_cast<float>(w[i] / sum);
      float const edge = b * b * (1.0f - b) * (1.0f - b);
      float const spread = 1.0f + m_BulgeSpread * (b - 0.5f) * (b - 0.5f);
      b = std::min(1.0f, b * (1.0f + 8.0f * m_BulgeAmplitude * edge * spread));
      if (m_ProjectorOutputCorrection[i])
      {
        float const c = (*m_ProjectorOutputCorrection[i])[v];
        b = c == 0.0f ? 1.0f : std::min(1.0f, b / c);
      }
      (*m_Alpha[i])[v] = m_ProjectorInputToOutputCurve ? m_ProjectorInputToOutputCurve->Invert(b)
                                                       : std::pow(b, 1.0f / m_Gamma);
    }
  }

  if (blackout >= 0 && blackout < N)
  {
    float const tolerance = margin > 0.0f ? 1e-6f : -1e-6f;
    Rectangle const &range = m_CorrespondencesRange[blackout].GetOutputSpace().GetRange();
    for (int v = 0; v < V; ++v)
    {
      (*m_Alpha[blackout])[v] = 0.0f;
      if (range.IsInRange((*m_OutputSpaceCorrespondences[blackout])[v], tolerance))
      {
        for (int i = 0; i < N; ++i)
        {
          (*m_Alpha[i])[v] = 0.0f;
        }
      }
    }
  }
}

int EdgeBlend::DebugTestAlphas()
{
  if (m_Gamma != 1.0f || !m_TextureMapTriMesh)
  {
    return 1;
  }
  for (int v = 0; v < m_TextureMapTriMesh->GetNumPoints(); ++v)
  {
    float sum = 0.0f;
    for (DataArray<float> const *alpha : m_Alpha)
    {
      sum += alpha ? (*alpha)[v] : 0.0f;
    }
    if (sum != 1.0f)
    {
      kvxErrorAtLineMacro(1043, << "Vertex " << v << " has total weight of " << sum << "instead of "
                                << 1);
    }
  }
  return 1;
}
} // namespace kvx
