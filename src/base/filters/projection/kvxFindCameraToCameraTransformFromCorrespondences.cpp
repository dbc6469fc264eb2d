#include "kvxFindCameraToCameraTransformFromCorrespondences.h"

#include "kvxDenseMatrix.h"
#include "kvxErrorHelper.h"
#include "kvxSingularValueDecomposition.h"

namespace kvx
{
namespace
{
using dense::Mat3;
using dense::Mat34;
using dense::Mat4;
using dense::SvdConvention;
using dense::Vec3;
using dense::Vec4;

constexpr SvdConvention Convention = SvdConvention::FlipNegative;

int OutOfMemory()
{
  kvxErrorMacro(<< "Unable to allocate the output matrices");
  return KVX_FAILED_TO_ALLOCATE_MEMORY;
}

Mat3 ToDense(Matrix3x3 const &m)
{
  Mat3 d;
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      d(r, c) = m.GetElement(r, c);
    }
  }
  return d;
}

void FromDense(dense::ConstMatrixView const &d, Matrix3x3 &m)
{
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      m.SetElement(r, c, d(r, c));
    }
  }
}

// The points as a 3 x N matrix of homogeneous columns (x, y, 1).
dense::DenseMatrix HomogeneousColumns(DataArray<Vector2> const &points)
{
  int const n = static_cast<int>(points.GetNumElements());
  dense::DenseMatrix m(3, n);
  for (int i = 0; i < n; ++i)
  {
    m(0, i) = points[i].Getx();
    m(1, i) = points[i].Gety();
    m(2, i) = 1.0;
  }
  return m;
}
} // namespace

FindCameraToCameraTransformFromCorrespondences::~FindCameraToCameraTransformFromCorrespondences()
{
  CleanupInput();
  CleanupOutput();
}

void FindCameraToCameraTransformFromCorrespondences::CleanupInput()
{
  ReleaseCountedObject(m_CameraPoints1);
  ReleaseCountedObject(m_CameraPoints2);
  ReleaseCountedObject(m_CameraIntrinsic1);
  ReleaseCountedObject(m_CameraIntrinsic2);
}

void FindCameraToCameraTransformFromCorrespondences::CleanupOutput()
{
  ReleaseCountedObject(m_FundamentalMatrix);
  ReleaseCountedObject(m_EssentialMatrix);
  ReleaseCountedObject(m_RelativeRotation);
}

int FindCameraToCameraTransformFromCorrespondences::CheckInputParameters()
{
  if (!m_CameraPoints1 || !m_CameraPoints2 || !m_CameraPoints1->GetDataPointer() ||
      !m_CameraPoints2->GetDataPointer())
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Input parameters not set.");
  }
  if (m_CameraPoints1->GetNumElements() < 8 || m_CameraPoints2->GetNumElements() < 8)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Minimum of 8 correspondences required.");
  }
  if (m_CameraPoints1->GetNumElements() != m_CameraPoints2->GetNumElements())
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Camera point arrays must have same size.");
  }
  // Each camera's points are normalised by its own intrinsics.
  if (!m_CameraIntrinsic1 || !m_CameraIntrinsic2)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Input parameters not set.");
  }
  return KVX_SUCCESS;
}

int FindCameraToCameraTransformFromCorrespondences::ComputeFundamentalMatrix()
{
  int const n = static_cast<int>(m_CameraPoints1->GetNumElements());
  dense::DenseMatrix p1 = HomogeneousColumns(*m_CameraPoints1);
  dense::DenseMatrix p2 = HomogeneousColumns(*m_CameraPoints2);
  Mat3 const t1 = dense::ComputeNormalizingTransform(p1.View());
  Mat3 const t2 = dense::ComputeNormalizingTransform(p2.View());

  // Each row is the epipolar constraint p2^T F p1 = 0 in the nine elements
  // of F, row by row.
  dense::Matrix<dense::Dynamic, 9> a(n, 9);
  for (int i = 0; i < n; ++i)
  {
    double const x1 = p1(0, i);
    double const y1 = p1(1, i);
    double const x2 = p2(0, i);
    double const y2 = p2(1, i);
    double const row[9] = {x2 * x1, x2 * y1, x2, y2 * x1, y2 * y1, y2, x1, y1, 1.0};
    for (int c = 0; c < 9; ++c)
    {
      a(i, c) = row[c];
    }
  }
  dense::SingularValueDecomposition<dense::Dynamic, 9, Convention> svd(a);
  if (!svd.Succeeded())
  {
    return svd.GetStatus();
  }
  double const ratio = svd.Values()[8] / svd.Values()[7];
  if (ratio > 0.1)
  {
    kvxWarningMacro(<< SourceTag(__FILE__) << ":" << __LINE__ << " - "
                    << "Singular value ratio " << ratio
                    << " indicates unstable F-matrix solution.");
  }
  Mat3 f;
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      f(r, c) = svd.V()(3 * r + c, 8);
    }
  }

  // The nearest matrix of rank 2.
  dense::SingularValueDecomposition<3, 3, Convention> rank(f);
  if (!rank.Succeeded())
  {
    return rank.GetStatus();
  }
  Mat3 s;
  s(0, 0) = rank.Values()[0];
  s(1, 1) = rank.Values()[1];
  Mat3 const rank2 = rank.U() * s * dense::Transpose(rank.V());

  Mat3 const result = dense::Transpose(t2) * rank2 * t1;
  FromDense(result, *m_FundamentalMatrix);
  return KVX_SUCCESS;
}

int FindCameraToCameraTransformFromCorrespondences::ComputeRelativeExtrinsics()
{
  Mat3 const k1 = ToDense(*m_CameraIntrinsic1);
  Mat3 const k2 = ToDense(*m_CameraIntrinsic2);
  Mat3 const f = ToDense(*m_FundamentalMatrix);
  // p2^T F p1 = 0 with p = K q gives q2^T (K2^T F K1) q1 = 0.
  Mat3 const e = dense::Transpose(k2) * f * k1;

  dense::SingularValueDecomposition<3, 3, Convention> svd(e);
  if (!svd.Succeeded())
  {
    return svd.GetStatus();
  }
  Mat3 u = svd.U();
  Mat3 v = svd.V();
  Mat3 d;
  d(0, 0) = 1.0;
  d(1, 1) = 1.0;
  FromDense(u * d * dense::Transpose(v), *m_EssentialMatrix);

  if (dense::Determinant3x3(u) < 0.0)
  {
    u.Negate();
  }
  if (dense::Determinant3x3(v) < 0.0)
  {
    v.Negate();
  }
  Vec3 const u3 = Vec3(u.Col(2));
  Mat3 w;
  w << 0, -1, 0, 1, 0, 0, 0, 0, 1;
  Mat3 const ra = u * w * dense::Transpose(v);
  Mat3 const rb = u * dense::Transpose(w) * dense::Transpose(v);
  Vec3 const minusU3 = -u3;
  Mat3 const *rotations[4] = {&ra, &rb, &ra, &rb};
  Vec3 const *translations[4] = {&u3, &u3, &minusU3, &minusU3};

  // The first correspondence in normalised camera coordinates.
  Vec3 p1;
  p1 << (*m_CameraPoints1)[0].Getx(), (*m_CameraPoints1)[0].Gety(), 1.0;
  Vec3 p2;
  p2 << (*m_CameraPoints2)[0].Getx(), (*m_CameraPoints2)[0].Gety(), 1.0;
  Vec3 const q1 = dense::Invert3x3(k1) * p1;
  Vec3 const q2 = dense::Invert3x3(k2) * p2;

  Mat34 camera1;
  camera1 << 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0;
  for (int k = 0; k < 4; ++k)
  {
    Mat34 camera2;
    camera2.Block(0, 0, 3, 3) = *rotations[k];
    camera2.Block(0, 3, 3, 1) = *translations[k];
    // Linear triangulation: each image coordinate gives one row.
    Mat4 system;
    for (int c = 0; c < 4; ++c)
    {
      system(0, c) = q1[0] * camera1(2, c) - camera1(0, c);
      system(1, c) = q1[1] * camera1(2, c) - camera1(1, c);
      system(2, c) = q2[0] * camera2(2, c) - camera2(0, c);
      system(3, c) = q2[1] * camera2(2, c) - camera2(1, c);
    }
    dense::SingularValueDecomposition<4, 4, Convention> tri(system);
    if (!tri.Succeeded())
    {
      continue;
    }
    Vec4 x = Vec4(tri.V().Col(3));
    x *= 1.0 / x[3];
    double const depth1 = dense::DenseDot(camera1.Row(2), x.Transposed());
    double const depth2 = dense::DenseDot(camera2.Row(2), x.Transposed());
    // The accepted pose puts the triangulated point behind both cameras: t
    // then points from camera 2 towards camera 1.
    if (depth1 <= 0.0 && depth2 <= 0.0)
    {
      FromDense(*rotations[k], *m_RelativeRotation);
      Vec3 const &t = *translations[k];
      m_RelativeTranslation = Vector3(t[0], t[1], t[2]);
      return KVX_SUCCESS;
    }
  }
  kvxErrorMacro(<< "No candidate pose places the first correspondence on one side of both cameras");
  return ErrorHelper::ErrorWithCustomMessage(
      KVX_INVALID_PARAMETERS, "No relative pose is consistent with the correspondences.");
}

int FindCameraToCameraTransformFromCorrespondences::Update()
{
  CleanupOutput();
  int err = CheckInputParameters();
  if (err == KVX_SUCCESS)
  {
    m_FundamentalMatrix = Matrix3x3::New();
    err = m_FundamentalMatrix ? ComputeFundamentalMatrix() : OutOfMemory();
  }
  if (err == KVX_SUCCESS)
  {
    m_EssentialMatrix = Matrix3x3::New();
    m_RelativeRotation = Matrix3x3::New();
    err = m_EssentialMatrix && m_RelativeRotation ? ComputeRelativeExtrinsics() : OutOfMemory();
  }
  if (err != KVX_SUCCESS)
  {
    CleanupInput();
    CleanupOutput();
  }
  return err;
}

void FindCameraToCameraTransformFromCorrespondences::PrintSelf(std::ostream &os,
                                                               Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "CameraPoints1", m_CameraPoints1);
  PrintObjectField(os, indent, "CameraPoints2", m_CameraPoints2);
  PrintObjectField(os, indent, "CameraIntrinsic1", m_CameraIntrinsic1);
  PrintObjectField(os, indent, "CameraIntrinsic2", m_CameraIntrinsic2);
  PrintObjectField(os, indent, "FundamentalMatrix", m_FundamentalMatrix);
  PrintObjectField(os, indent, "EssentialMatrix", m_EssentialMatrix);
  PrintObjectField(os, indent, "RelativeRotation", m_RelativeRotation);
  os << indent << "RelativeTranslation: " << m_RelativeTranslation << "\n";
}
} // namespace kvx
